#include "soak/soak_input.h"

#include <algorithm>
#include <cstdint>

namespace quorvale::testing {

namespace {

constexpr std::uint8_t kCtrlC = 3;

bool InKeyTable(int code) {
  return (code >= 59 && code <= 68) || code == 133 || code == 134 || (code >= 84 && code <= 113) ||
         (code >= 135 && code <= 140) || (code >= 16 && code <= 25) || (code >= 30 && code <= 38) ||
         (code >= 44 && code <= 50) || (code >= 120 && code <= 131) || code == 15 || code == 3 || code == 71 ||
         code == 72 || code == 73 || code == 75 || code == 77 || code == 79 || code == 80 || code == 81 || code == 82 ||
         code == 83 || (code >= 114 && code <= 119) || code == 132;
}

const std::vector<std::uint8_t>& TableCodes() {
  static const std::vector<std::uint8_t> codes = [] {
    std::vector<std::uint8_t> v;
    for (int c = 0; c < 256; ++c)
      if (InKeyTable(c)) v.push_back(static_cast<std::uint8_t>(c));
    return v;
  }();
  return codes;
}

const std::vector<std::uint8_t>& CodesOutsideTable() {
  static const std::vector<std::uint8_t> codes = [] {
    std::vector<std::uint8_t> v;
    for (int c = 0; c < 256; ++c)
      if (!InKeyTable(c)) v.push_back(static_cast<std::uint8_t>(c));
    return v;
  }();
  return codes;
}

const std::vector<std::uint8_t> kEditingCodes = {ext::kLeft,    ext::kRight, ext::kHome,     ext::kEnd,
                                                 ext::kDel,     ext::kIns,   ext::kCtrlLeft, ext::kCtrlRight,
                                                 ext::kCtrlEnd, ext::kUp,    ext::kDown,     ext::kF1};
const std::vector<std::uint8_t> kArrows = {ext::kUp, ext::kDown, ext::kLeft, ext::kRight};

std::uint8_t Letter(SoakRandom& r) {
  auto c = static_cast<std::uint8_t>('a' + r.Below(26));
  return r.Chance(3000) ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}
std::uint8_t Digit(SoakRandom& r) { return static_cast<std::uint8_t>('0' + r.Below(10)); }
// A control character other than Ctrl-C, which would end the run.
std::uint8_t Control(SoakRandom& r) {
  auto c = static_cast<std::uint8_t>(1 + r.Below(31));
  return c == kCtrlC ? 4 : c;
}
// Any byte as a character key, again sparing Ctrl-C.
std::uint8_t AnyByte(SoakRandom& r) {
  auto c = static_cast<std::uint8_t>(1 + r.Below(255));
  return c == kCtrlC ? 2 : c;
}

// The byte values 0 to 255 without the given ones, in order.
std::vector<std::uint8_t> EveryByteBut(const std::vector<int>& left) {
  std::vector<std::uint8_t> bytes;
  for (int b = 0; b <= 255; ++b)
    if (std::find(left.begin(), left.end(), b) == left.end()) bytes.push_back(static_cast<std::uint8_t>(b));
  return bytes;
}

void AddOverlongLine(SoakRandom& r, std::vector<Keystroke>& out) {
  const int length = r.Between(300, 700);
  for (int i = 0; i < length; ++i) {
    std::uint8_t c =
        r.Chance(8500) ? static_cast<std::uint8_t>(32 + r.Below(95)) : static_cast<std::uint8_t>(128 + r.Below(128));
    if (c == 253) c = 254;  // 253 is discarded; here the line is to be long
    out.push_back(Keystroke::Char(c));
  }
  if (r.Chance(7000)) out.push_back(Keystroke::Char(13));
}

// Every byte value typed as a character, in order or shuffled, then Enter. Enter itself stays
// last so that the answer holds as much as it can; Ctrl-C goes in only now and then. NUL never
// comes from a keyboard, but a keystroke may carry it, so it goes in too.
void AddEveryByteAnswer(SoakRandom& r, std::vector<Keystroke>& out) {
  std::vector<std::uint8_t> bytes = EveryByteBut(r.Chance(500) ? std::vector<int>{13} : std::vector<int>{13, kCtrlC});
  if (r.Chance(5000)) r.Shuffle(bytes);
  for (std::uint8_t b : bytes) out.push_back(Keystroke::Char(b));
  out.push_back(Keystroke::Char(13));
}

void AddLineEntryKey(SoakRandom& r, std::vector<Keystroke>& out) {
  const auto roll = r.Below(10000);
  // The rest of the range after the rare keys is letters again, on purpose.
  if (roll < 600) out.push_back(Keystroke::Char(13));
  else if (roll < 4100) out.push_back(Keystroke::Char(Letter(r)));  // NOLINT(bugprone-branch-clone)
  else if (roll < 4900) out.push_back(Keystroke::Char(Digit(r)));
  else if (roll < 5500) out.push_back(Keystroke::Char(' '));
  else if (roll < 6500) out.push_back(Keystroke::Ext(r.Pick(kEditingCodes)));
  else if (roll < 7000) out.push_back(Keystroke::Ext(r.Pick(TableCodes())));
  else if (roll < 8000) out.push_back(Keystroke::Char(Control(r)));
  else if (roll < 9000) out.push_back(Keystroke::Char(AnyByte(r)));
  else if (roll < 9200) out.push_back(Keystroke::Discard());
  else if (roll < 9300) out.push_back(Keystroke::Ext(r.Pick(CodesOutsideTable())));
  else if (roll < 9400) AddOverlongLine(r, out);
  else if (roll < 9450) AddEveryByteAnswer(r, out);
  else if (roll < 9455) out.push_back(Keystroke::Char(kCtrlC));
  else if (roll < 9460) out.push_back(Keystroke::BreakKey());
  else out.push_back(Keystroke::Char(Letter(r)));
}

// guardEnter: Enter might end the run here (an Exit item, or a place that earlier keys of the
// batch may have reached).
void AddOtherKey(SoakRandom& r, std::vector<Keystroke>& out, bool guardEnter) {
  const auto roll = r.Below(10000);
  if (roll < 1200) {
    // Enter on an Exit item ends the run; let it through now and then only.
    if (guardEnter && !r.Chance(1500)) out.push_back(Keystroke::Ext(r.Pick(kArrows)));
    else out.push_back(Keystroke::Char(13));
  } else if (roll < 5600) out.push_back(Keystroke::Ext(r.Pick(kArrows)));
  else if (roll < 6000) out.push_back(Keystroke::Char(27));
  else if (roll < 6600)
    out.push_back(Keystroke::Char(static_cast<std::uint8_t>(r.Pick(std::vector<char>{'y', 'Y', 'n', 'N'}))));
  else if (roll < 7400) out.push_back(Keystroke::Char(Letter(r)));
  else if (roll < 7800) out.push_back(Keystroke::Char(Digit(r)));
  else if (roll < 8300) out.push_back(Keystroke::Char(Control(r)));
  else if (roll < 9000) out.push_back(Keystroke::Ext(r.Pick(TableCodes())));
  else if (roll < 9100) out.push_back(Keystroke::Ext(r.Pick(CodesOutsideTable())));
  else if (roll < 9400) out.push_back(Keystroke::Discard());
  else if (roll < 9900) out.push_back(Keystroke::Char(AnyByte(r)));
  else if (roll < 9950) out.push_back(Keystroke::Char(kCtrlC));
  else out.push_back(Keystroke::BreakKey());
}

// Sequences the decoder knows, from the terminals it meets.
const std::vector<std::string> kKnownSequences = {
    "\x1b[A",     "\x1b[B",     "\x1b[C",     "\x1b[D",     "\x1bOA",     "\x1bOB",       "\x1bOC",    "\x1bOD",
    "\x1b[H",     "\x1b[F",     "\x1bOH",     "\x1bOF",     "\x1b[1~",    "\x1b[4~",      "\x1b[7~",   "\x1b[8~",
    "\x1b[2~",    "\x1b[3~",    "\x1b[5~",    "\x1b[6~",    "\x1bOP",     "\x1bOQ",       "\x1bOR",    "\x1bOS",
    "\x1b[11~",   "\x1b[14~",   "\x1b[15~",   "\x1b[17~",   "\x1b[21~",   "\x1b[23~",     "\x1b[24~",  "\x1b[[A",
    "\x1b[[E",    "\x1b[1;5D",  "\x1b[1;5C",  "\x1b[1;5H",  "\x1b[1;5F",  "\x1b[1;2P",    "\x1b[1;5S", "\x1b[1;3P",
    "\x1b[15;2~", "\x1b[24;5~", "\x1b[15;3~", "\x1b[15;6~", "\x1b[5;5~",  "\x1b[6;5~",    "\x1b[3;5~", "\x1b[11^",
    "\x1b[24^",   "\x1b[23$",   "\x1b[24@",   "\x1b[a",     "\x1b[d",     "\x1bOa",       "\x1bOd",    "\x1bOM",
    "\x1bOo",     "\x1bOj",     "\x1bO5M",    "\x1bO2P",    "\x1b\x1b[D", "\x1b\x1b[11~", "\x1b[Z",    "\x1b[E",
    "\x1bOu",     "\x1b[G",     "\x1b\x7f",   "\x1b\r",     "\x1b\t",     "\x1b\x1b",     "\x1b-",     "\x1b=",
    "\x7f",       "\x08",       "\t",         "\x1b[2;3~",  "\x1b[1;3A",
};
// Sequences no key sends: replies, mouse reports, pastes, numbers past every limit.
const std::vector<std::string> kStrangeSequences = {
    "\x1b[?1;2c",
    "\x1b[>0;95;0c",
    "\x1b[12;40R",
    "\x1b[<0;10;5M",
    "\x1b[M !!",
    "\x1b[200~paste\x1b[201~",
    "\x1b[99999999999999999999A",
    "\x1b[1;99999999999C",
    "\x1b[" + std::string(60, '1') + "~",
    "\x1b[" + std::string(40, ';') + "A",
    "\x1b]0;title\x07",
    "\x1bP1$r0m\x1b\\",
    "\x1b[?2026$y",
    "\x1b[9~",
    "\x1b[1;9A",
    "\x1b[1;0A",
    "\x1b[;~",
    "\x1b[~",
    "\x1bO",
    "\x1b[",
    "\x1b[1",
    "\x1b[1;",
    "\x1b[1;5",
    "\x1b[12",
    "\x1b[12$",
    "\x1b[[",
    "\x1b[I",
    "\x1b[O",
};
const std::vector<std::string> kGoodUtf8 = {"\xc3\xa9", "\xc3\xbc", "\xe2\x96\x91", "\xe2\x96\x92",     "\xe2\x95\x90",
                                            "\xc2\xa3", "\xce\xb1", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc2\xa0"};
const std::vector<std::string> kBadUtf8 = {
    "\xc3",         "\xe2\x96",         "\xff",         "\xfe",        "\x80", "\xbf", "\xc0\xaf",
    "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x28\xa1", "\xf0\x9f\x98"};

// The bytes of a line of length characters pasted at once: ASCII with UTF-8 among it.
void AddPastedLine(SoakRandom& r, std::string& out, int length) {
  for (int i = 0; i < length; ++i) {
    if (r.Chance(9000)) out += static_cast<char>(32 + r.Below(95));
    else out += r.Pick(kGoodUtf8);
  }
}

// One key's worth of bytes, or a run of them; returns how many keys it stands for.
int AddTerminalPiece(SoakRandom& r, std::string& out, SoakWait wait, bool guardEnter) {
  const bool entry = wait == SoakWait::LineEntry;
  auto roll = r.Below(10000);
  // Arrows and Enter first: they move the program about; text fills the fields.
  const std::uint64_t arrows = entry ? 800 : 4500, enter = arrows + (entry ? 600 : 1200),
                      text = enter + (entry ? 4000 : 800);
  // Enter on an Exit item ends the run; let it through now and then only.
  if (guardEnter && roll >= arrows && roll < enter && !r.Chance(1500)) roll = r.Below(arrows);
  if (roll < arrows) out += std::string("\x1b") + (r.Chance(5000) ? "[" : "O") + static_cast<char>('A' + r.Below(4));
  else if (roll < enter) out += r.Chance(1000) ? '\n' : '\r';  // a line feed is Enter too (keypad Enter)
  else if (roll < text) out += static_cast<char>(r.Chance(8000) ? Letter(r) : Digit(r));
  else if (roll < text + 100) out += "\x1b[106;5u";  // Ctrl-J reported apart from Enter
  else if (roll < text + 900) out += r.Pick(kKnownSequences);
  else if (roll < text + 1300) {
    const std::string& s = r.Pick(kKnownSequences);
    out += s.substr(0, r.Below(s.size()));  // cut short, perhaps to nothing
  } else if (roll < text + 1600) out += std::string("\x1b") + static_cast<char>(33 + r.Below(94));
  else if (roll < text + 1900) out += '\x1b';
  else if (roll < text + 2200) out += r.Pick(kGoodUtf8);
  else if (roll < text + 2400) out += r.Pick(kBadUtf8);
  else if (roll < text + 2600) out += r.Pick(kStrangeSequences);
  else if (roll < text + 3200) out += static_cast<char>(r.Chance(300) ? 0 : AnyByte(r));
  else if (roll < text + 3230) out += static_cast<char>(kCtrlC);
  else if (roll < text + 3250) {
    // Mostly a line past the field's limit; now and then a paste that takes many reads.
    const int length = r.Chance(1500) ? r.Between(1000, 5000) : r.Between(200, 400);
    AddPastedLine(r, out, length);
    return length;
  } else if (roll < text + 3265) {
    // Every byte value as it stands, then Enter: control bytes, Esc starting sequences, bytes
    // that are no UTF-8.
    std::vector<std::uint8_t> bytes = EveryByteBut({10, 13, kCtrlC});
    if (r.Chance(5000)) r.Shuffle(bytes);
    out.append(bytes.begin(), bytes.end());
    out += '\r';
    return static_cast<int>(bytes.size()) + 1;
  } else out += ' ';
  return 1;
}

// The items whose actions are the furthest walk from the start; Enter on them is given more
// often, so that runs get there.
bool OnEchosItem(MenuState menu) {
  return menu == MenuState::ViewItem || menu == MenuState::PrintItem || menu == MenuState::OutputItem;
}

}  // namespace

std::vector<Keystroke> KeystrokeBatch(SoakRandom& r, SoakWait wait, MenuState menu) {
  std::vector<Keystroke> out;
  if (wait == SoakWait::LineEntry) {
    // Now and then a field is left empty.
    if (r.Chance(600)) return {Keystroke::Char(13)};
    const int draws = r.Between(1, 20);
    for (int i = 0; i < draws; ++i) AddLineEntryKey(r, out);
  } else if (wait == SoakWait::Question && r.Chance(5000)) {
    static const std::vector<std::uint8_t> kAnswers = {'y', 'Y', 'n', 'N', 27};
    out.push_back(Keystroke::Char(r.Pick(kAnswers)));
  } else if (OnEchosItem(menu) && r.Chance(2000)) {
    out.push_back(Keystroke::Char(13));
  } else {
    const int draws = r.Chance(7500) ? 1 : r.Between(2, 12);
    const bool onExit = menu == MenuState::ExitItem || menu == MenuState::ExitTitle;
    for (int i = 0; i < draws; ++i) AddOtherKey(r, out, i == 0 ? onExit : true);
  }
  return out;
}

TerminalBytes TerminalBytesBatch(SoakRandom& r, SoakWait wait, MenuState menu) {
  TerminalBytes batch;
  batch.breakRequest = r.Chance(30);
  std::string bytes;
  if (wait == SoakWait::LineEntry && r.Chance(600)) {
    batch.reads.push_back("\r");  // an empty answer
    batch.keys = 1;
    return batch;
  }
  if (wait == SoakWait::Question && r.Chance(5000)) {
    static const std::vector<std::string> kAnswers = {"y", "Y", "n", "N", "\x1b"};
    batch.reads.push_back(r.Pick(kAnswers));
    batch.keys = 1;
    return batch;
  }
  if (wait == SoakWait::Other && OnEchosItem(menu) && r.Chance(2000)) {
    batch.reads.push_back("\r");
    batch.keys = 1;
    return batch;
  }
  const int pieces = wait == SoakWait::LineEntry ? r.Between(1, 24) : (r.Chance(7000) ? 1 : r.Between(2, 10));
  const bool onExit = menu == MenuState::ExitItem || menu == MenuState::ExitTitle;
  for (int i = 0; i < pieces; ++i)
    batch.keys += AddTerminalPiece(r, bytes, wait, wait != SoakWait::LineEntry && (i == 0 ? onExit : true));
  // Split into reads at random places, so sequences also arrive in parts.
  const int cuts = r.Chance(6000) ? 0 : r.Between(1, 3);
  std::size_t from = 0;
  for (int i = 0; i < cuts && from < bytes.size(); ++i) {
    std::size_t to = from + 1 + r.Below(bytes.size() - from);
    batch.reads.push_back(bytes.substr(from, to - from));
    from = to;
  }
  if (from < bytes.size()) batch.reads.push_back(bytes.substr(from));
  return batch;
}

std::string PipedBytesBatch(SoakRandom& r, SoakWait wait) {
  std::string out;
  if (wait == SoakWait::Question && r.Chance(5000)) return std::string(1, "yYnN\x1b"[r.Below(5)]);
  if (r.Chance(150)) {
    // An answer of every byte value (but Ctrl-C and Enter), then Enter.
    std::vector<std::uint8_t> bytes = EveryByteBut({10, 13, kCtrlC});
    if (r.Chance(5000)) r.Shuffle(bytes);
    out.append(bytes.begin(), bytes.end());
    out += '\r';
    return out;
  }
  if (r.Chance(200)) {
    AddPastedLine(r, out, r.Between(256, 600));
    return out;
  }
  const int count = r.Between(1, 60);
  for (int i = 0; i < count; ++i) {
    const auto roll = r.Below(10000);
    if (roll < 900) out += '\r';
    else if (roll < 1100) out += '\n';
    else if (roll < 6000) out += static_cast<char>(Letter(r));
    else if (roll < 7000) out += static_cast<char>(Digit(r));
    else if (roll < 7400) out += r.Pick(std::vector<char>{'y', 'Y', 'n', 'N'});
    else if (roll < 7600) out += '\x1b';
    else if (roll < 7800) out += '\x08';
    else if (roll < 9990) {
      const auto b = r.Below(256);  // any byte, NUL included, but Ctrl-C
      out += static_cast<char>(b == kCtrlC ? 0 : b);
    } else out += static_cast<char>(kCtrlC);
  }
  return out;
}

}  // namespace quorvale::testing
