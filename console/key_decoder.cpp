#include "console/key_decoder.h"

#include <array>
#include <optional>
#include <string_view>

#include "base/charsets.h"
#include "base/cp437.h"

namespace quorvale {

namespace {

constexpr std::uint8_t kEscByte = 0x1B;

// Modifier bits as terminals count them: the parameter N is 1 + these.
constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4;
// Caps Lock and Num Lock as the extended keyboard protocol reports them: they change no key.
constexpr unsigned kLockBits = 64 | 128;

bool IsDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// Parameter (0x30..0x3F) and intermediate (0x20..0x2F) bytes.
bool IsInner(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }

// ---- What a key means: the named keys and typed characters, with modifiers ----

// A table laid out by hand.
// clang-format off
enum class Key : std::uint8_t {
  Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Other,  // a key the program has no code for (keypad centre, Pause)
};
// clang-format on

Key FunctionKey(int index) { return static_cast<Key>(static_cast<int>(Key::F1) + index); }

// A named key with modifiers: its extended code, or a discarded keystroke outside the table.
Keystroke ResolveNamed(Key key, unsigned mods) {
  auto pick = [mods](int plain, int shift, int ctrl, int alt) {
    int code = mods == 0 ? plain : mods == kShift ? shift : mods == kCtrl ? ctrl : mods == kAlt ? alt : 0;
    return code != 0 ? Keystroke::Ext(static_cast<std::uint8_t>(code)) : Keystroke::Discard();
  };
  switch (key) {
    case Key::Up: return pick(ext::kUp, 0, 0, 0);
    case Key::Down: return pick(ext::kDown, 0, 0, 0);
    case Key::Left: return pick(ext::kLeft, 0, ext::kCtrlLeft, 0);
    case Key::Right: return pick(ext::kRight, 0, ext::kCtrlRight, 0);
    case Key::Home: return pick(ext::kHome, 0, ext::kCtrlHome, 0);
    case Key::End: return pick(ext::kEnd, 0, ext::kCtrlEnd, 0);
    case Key::PgUp: return pick(ext::kPgUp, 0, ext::kCtrlPgUp, 0);
    case Key::PgDn: return pick(ext::kPgDn, 0, ext::kCtrlPgDn, 0);
    case Key::Ins: return pick(ext::kIns, 0, 0, 0);
    case Key::Del: return pick(ext::kDel, 0, 0, 0);
    case Key::F11: return pick(ext::kF11, ext::kShiftF11, ext::kCtrlF11, ext::kAltF11);
    case Key::F12: return pick(ext::kF12, ext::kShiftF12, ext::kCtrlF12, ext::kAltF12);
    case Key::Other: return Keystroke::Discard();
    default: {
      int f = static_cast<int>(key) - static_cast<int>(Key::F1);  // F1..F10
      return pick(ext::kF1 + f, ext::kShiftF1 + f, ext::kCtrlF1 + f, ext::kAltF1 + f);
    }
  }
}

// A character typed without modifiers: control bytes as they are (Backspace's 127 as the key
// 8, NUL as Ctrl-2), the rest through code page 437. Nothing for a character it lacks; 253
// is never a key.
std::optional<Keystroke> PlainCharacter(char32_t ch) {
  if (ch == 0) return Keystroke::Ext(ext::kCtrl2);
  if (ch == 0x7F) return Keystroke::Char(chr::kBackspace);
  if (ch < 0x80) return Keystroke::Char(static_cast<std::uint8_t>(ch));
  int b = UnicodeToCp437(ch);
  if (b < 0) return std::nullopt;
  if (b == chr::kNeverTyped) return Keystroke::Discard();
  return Keystroke::Char(static_cast<std::uint8_t>(b));
}

// The Alt code of a letter: the rows of the keyboard, top to bottom.
std::uint8_t AltLetterCode(char lower) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::uint8_t kFirst[] = {ext::kAltQ, ext::kAltA, ext::kAltZ};
  for (int r = 0; r < 3; ++r) {
    std::size_t at = kRows[r].find(lower);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kFirst[r] + at);
  }
  return 0;
}

// A character with modifiers (Alt from an Esc prefix, or anything from the extended
// keyboard reports): what the PC keyboard gives for the same combination.
std::optional<Keystroke> ResolveText(char32_t ch, unsigned mods) {
  if (mods == 0) return PlainCharacter(ch);
  bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  char lower = letter ? static_cast<char>(ch | 0x20) : 0;
  switch (mods) {
    case kShift:
      if (letter) return Keystroke::Char(static_cast<std::uint8_t>(lower - 0x20));
      if (ch == '\t') return Keystroke::Ext(ext::kShiftTab);
      if (ch == '\r' || ch == ' ' || ch == 0x1B) return Keystroke::Char(static_cast<std::uint8_t>(ch));
      if (ch == 0x7F || ch == 8) return Keystroke::Char(chr::kBackspace);
      return Keystroke::Discard();
    case kCtrl:
      if (letter) return Keystroke::Char(chr::Ctrl(static_cast<char>(lower - 0x20)));
      switch (ch) {
        case '\r': return Keystroke::Char(chr::kCtrlEnter);
        case 0x7F:
        case 8: return Keystroke::Char(chr::kCtrlBackspace);
        case '2':
        case '@':
        case ' ': return Keystroke::Ext(ext::kCtrl2);
        case '[': return Keystroke::Char(chr::kEsc);
        case '\\': return Keystroke::Char(chr::kCtrlBackslash);
        case ']': return Keystroke::Char(chr::kCtrlRightBracket);
        case '6':
        case '^': return Keystroke::Char(chr::kCtrl6);
        case '-':
        case '_': return Keystroke::Char(chr::kCtrlMinus);
        default: return Keystroke::Discard();
      }
    case kAlt:
      if (letter) return Keystroke::Ext(AltLetterCode(lower));
      if (ch >= '1' && ch <= '9') return Keystroke::Ext(static_cast<std::uint8_t>(ext::kAltDigit1 + (ch - '1')));
      if (ch == '0') return Keystroke::Ext(ext::kAltDigit1 + 9);
      if (ch == '-') return Keystroke::Ext(ext::kAltDigit1 + 10);
      if (ch == '=') return Keystroke::Ext(ext::kAltDigit1 + 11);
      return Keystroke::Discard();
    default: return Keystroke::Discard();
  }
}

// What a complete sequence stands for, before an Esc prefix adds Alt to it.
struct Meaning {
  enum class Kind : std::uint8_t { Nothing, Stroke, Named, Text } kind = Kind::Nothing;
  Keystroke stroke;
  Key key = Key::Other;
  char32_t ch = 0;
  unsigned mods = 0;

  static Meaning None() { return {}; }
  static Meaning Of(Keystroke k) { return {Kind::Stroke, k, Key::Other, 0, 0}; }
  static Meaning OfKey(Key key, unsigned mods) { return {Kind::Named, {}, key, 0, mods}; }
  static Meaning OfText(char32_t ch, unsigned mods) { return {Kind::Text, {}, Key::Other, ch, mods}; }
};

// The meaning with extra modifiers: Alt from an Esc prefix, or those the terminal says are held.
std::optional<Keystroke> Finish(const Meaning& m, unsigned extra) {
  switch (m.kind) {
    case Meaning::Kind::Nothing: return std::nullopt;
    case Meaning::Kind::Stroke: return extra != 0 ? Keystroke::Discard() : m.stroke;
    case Meaning::Kind::Named: return ResolveNamed(m.key, m.mods | extra);
    case Meaning::Kind::Text: return ResolveText(m.ch, m.mods | extra);
  }
  return std::nullopt;
}

// ---- Reading a complete sequence ----

constexpr int kNoValue = -1;  // a parameter left empty

// The numeric parameters: digits and ';' only, at most three, each at most kMaxParameter.
// Anything else (private markers, sub-parameters, intermediates) is no key of the table.
struct Params {
  std::array<int, 3> value{};
  int count = 0;
  int at(int i) const { return i < count ? value[static_cast<std::size_t>(i)] : kNoValue; }
};

std::optional<Params> ParseParams(std::string_view body) {
  Params p;
  if (body.empty()) return p;
  int current = kNoValue;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || body[i] == ';') {
      if (p.count == 3) return std::nullopt;
      p.value[static_cast<std::size_t>(p.count++)] = current;
      current = kNoValue;
      continue;
    }
    auto b = static_cast<std::uint8_t>(body[i]);
    if (!IsDigit(b)) return std::nullopt;
    current = (current == kNoValue ? 0 : current) * 10 + (b - '0');
    if (current > static_cast<int>(KeyDecoder::kMaxParameter)) return std::nullopt;
  }
  return p;
}

// The modifier parameter N (1 + bits); empty means none. Zero is not a modifier value.
std::optional<unsigned> Modifiers(int n) {
  if (n == kNoValue) return 0u;
  if (n < 1) return std::nullopt;
  return (static_cast<unsigned>(n) - 1) & ~kLockBits;
}

// Letter-final keys carry modifiers as "1;N", or nothing at all.
std::optional<unsigned> LetterModifiers(const Params& p) {
  if (p.count == 0) return 0u;
  if (p.count == 2 && (p.at(0) == kNoValue || p.at(0) == 1)) return Modifiers(p.at(1));
  return std::nullopt;
}

// SS3 keys also take a bare modifier digit ("ESC O 5 M", "ESC O 2 P").
std::optional<unsigned> Ss3Modifiers(const Params& p) {
  if (p.count == 1) return Modifiers(p.at(0));
  return LetterModifiers(p);
}

struct KeyWithShift {
  Key key;
  unsigned mods;
};

// The number of a "CSI n ~" key. 25 to 34 are the shifted F3 to F10 of rxvt and the console
// (Shift-F1 and Shift-F2 send 23 and 24 there, the same as F11 and F12, and read as those).
// clang-format off
std::optional<KeyWithShift> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return KeyWithShift{Key::Home, 0};
    case 2: return KeyWithShift{Key::Ins, 0};
    case 3: return KeyWithShift{Key::Del, 0};
    case 4: case 8: return KeyWithShift{Key::End, 0};
    case 5: return KeyWithShift{Key::PgUp, 0};
    case 6: return KeyWithShift{Key::PgDn, 0};
    case 11: case 12: case 13: case 14: case 15: return KeyWithShift{FunctionKey(n - 11), 0};
    case 17: case 18: case 19: case 20: case 21: return KeyWithShift{FunctionKey(n - 12), 0};
    case 23: return KeyWithShift{Key::F11, 0};
    case 24: return KeyWithShift{Key::F12, 0};
    case 25: case 26: return KeyWithShift{FunctionKey(n - 23), kShift};
    case 28: case 29: return KeyWithShift{FunctionKey(n - 24), kShift};
    case 31: case 32: case 33: case 34: return KeyWithShift{FunctionKey(n - 25), kShift};
    default: return std::nullopt;
  }
}
// clang-format on

std::optional<Key> CursorLetterKey(std::uint8_t final) {
  switch (final) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    default: return std::nullopt;
  }
}

Meaning CsiMeaning(std::string_view body, std::uint8_t final) {
  std::optional<Params> parsed = ParseParams(body);
  if (!parsed) return Meaning::None();
  const Params& p = *parsed;

  // st with a numeric keypad sends its editing keys as the screen's own editing commands:
  // Del "CSI P" (the console's Pause key too, read as Del), Ins "CSI 4 h", Ctrl-End "CSI J".
  if (p.count == 0 && final == 'P') return Meaning::OfKey(Key::Del, 0);
  if (p.count == 0 && final == 'J') return Meaning::OfKey(Key::End, kCtrl);
  if (p.count == 1 && p.at(0) == 4 && final == 'h') return Meaning::OfKey(Key::Ins, 0);
  if (std::optional<Key> key = CursorLetterKey(final)) {
    // F1 to F4 come this way only with modifiers.
    if (p.count == 0 && *key >= Key::F1) return Meaning::None();
    std::optional<unsigned> mods = LetterModifiers(p);
    return mods ? Meaning::OfKey(*key, *mods) : Meaning::None();
  }
  switch (final) {
    case 'Z': return p.count == 0 ? Meaning::Of(Keystroke::Ext(ext::kShiftTab)) : Meaning::None();
    case 'E':
    case 'G': return Meaning::OfKey(Key::Other, 0);  // keypad centre without a digit
    case 'a':
    case 'b':
    case 'c':
    case 'd': {  // rxvt's Shift with the arrows
      constexpr Key kArrows[] = {Key::Up, Key::Down, Key::Right, Key::Left};
      return p.count == 0 ? Meaning::OfKey(kArrows[final - 'a'], kShift) : Meaning::None();
    }
    case '~': {
      int n = p.at(0);
      if (n == 200 || n == 201) return Meaning::None();  // bracketed paste markers
      if (n == 27 && p.count == 3) {                     // modifyOtherKeys: 27;N;code
        std::optional<unsigned> mods = Modifiers(p.at(1));
        if (!mods || p.at(2) == kNoValue) return Meaning::None();
        return Meaning::OfText(static_cast<char32_t>(p.at(2)), *mods);
      }
      std::optional<KeyWithShift> k = TildeKey(n);
      std::optional<unsigned> mods = p.count <= 2 ? Modifiers(p.at(1)) : std::nullopt;
      if (!k || !mods) return Meaning::None();
      return Meaning::OfKey(k->key, k->mods | *mods);
    }
    case '$':
    case '^':
    case '@': {  // rxvt: Shift, Ctrl, Ctrl+Shift
      std::optional<KeyWithShift> k = p.count == 1 ? TildeKey(p.at(0)) : std::nullopt;
      if (!k) return Meaning::None();
      unsigned mods = final == '$' ? kShift : final == '^' ? kCtrl : kCtrl | kShift;
      return Meaning::OfKey(k->key, k->mods | mods);
    }
    case 'u': {  // extended keyboard reports: code;N
      std::optional<unsigned> mods = p.count <= 2 ? Modifiers(p.at(1)) : std::nullopt;
      if (!mods || p.at(0) == kNoValue) return Meaning::None();
      return Meaning::OfText(static_cast<char32_t>(p.at(0)), *mods);
    }
    default: return Meaning::None();
  }
}

// The character an application-mode keypad key stands for, 0 for none.
char KeypadCharacter(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'M': return '\r';
    case 'o': return '/';
    case 'j': return '*';
    case 'k': return '+';
    case 'm': return '-';
    case 'l': return ',';
    case 'n': return '.';
    case 'X': return '=';
    default: return 0;
  }
}

Meaning Ss3Meaning(std::string_view body, std::uint8_t final) {
  std::optional<Params> parsed = ParseParams(body);
  std::optional<unsigned> mods = parsed ? Ss3Modifiers(*parsed) : std::nullopt;
  if (!mods) return Meaning::None();
  if (std::optional<Key> key = CursorLetterKey(final)) {
    // The program keeps the cursor keys in normal mode, where the plain arrows come as CSI:
    // a bare SS3 arrow is PuTTY's Ctrl with it.
    const bool bareArrow = *key <= Key::Left && parsed->count == 0;
    return Meaning::OfKey(*key, bareArrow ? kCtrl : *mods);
  }
  if (final >= 'a' && final <= 'd') {  // rxvt's Ctrl with the arrows
    constexpr Key kArrows[] = {Key::Up, Key::Down, Key::Right, Key::Left};
    return Meaning::OfKey(kArrows[final - 'a'], *mods | kCtrl);
  }
  if (final == 'E' || final == 'u') return Meaning::OfKey(Key::Other, 0);  // keypad centre
  if (char c = KeypadCharacter(final)) {
    if (*mods == 0) return Meaning::Of(Keystroke::Char(static_cast<std::uint8_t>(c)));
    // The keypad's Enter takes Shift and Ctrl as the main Enter does.
    if (c == '\r' && *mods == kShift) return Meaning::Of(Keystroke::Char(chr::kEnter));
    if (c == '\r' && *mods == kCtrl) return Meaning::Of(Keystroke::Char(chr::kCtrlEnter));
    return Meaning::Of(Keystroke::Discard());
  }
  return Meaning::None();
}

// ---- Framing: where an item ends ----

struct Item {
  enum class Status : std::uint8_t { NeedMore, Done, Overlong } status = Status::NeedMore;
  std::size_t length = 0;  // bytes taken
  std::optional<Keystroke> key;
  bool dollarEnds = false;  // Overlong: the sequence has been digits only so far
  Meaning meaning;          // for an Esc prefix, or the modifiers held, to add to
  unsigned prefixMods = 0;  // Alt, when an Esc prefix came before the sequence

  static Item NeedMore() { return {}; }
  static Item Done(std::size_t length, std::optional<Keystroke> key = std::nullopt) {
    Item i;
    i.status = Status::Done;
    i.length = length;
    i.key = key;
    return i;
  }
};

// One UTF-8 character: its code point, or invalid (the bytes to drop; the byte after them is
// read anew, so a character cut short does not swallow what follows).
struct Utf8 {
  bool complete = false;
  bool valid = false;
  std::size_t length = 0;
  char32_t ch = 0;
};

Utf8 ScanUtf8(const std::uint8_t* p, std::size_t n) {
  std::uint8_t b = p[0];
  std::size_t need;
  char32_t ch;
  std::uint8_t lo = 0x80, hi = 0xBF;  // the range of the first continuation byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1, ch = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2, ch = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3, ch = b & 0x07;
    if (b == 0xF0) lo = 0x90;  // overlong
    if (b == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return {true, false, 1, 0};  // stray continuation, C0, C1, F5..FF
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (k >= n) return {};
    std::uint8_t c = p[k];
    if (c < lo || c > hi) return {true, false, k, 0};
    ch = (ch << 6) | (c & 0x3F);
    lo = 0x80, hi = 0xBF;
  }
  return {true, true, need + 1, ch};
}

// A sequence from its ESC: "ESC [" (CSI) or "ESC O" (SS3), parameters and intermediates,
// one final byte; plus the console's "ESC [ [ letter" and rxvt's "ESC [ digits $".
Item ScanSequence(const std::uint8_t* p, std::size_t n) {
  bool csi = p[1] == '[';
  if (csi && n > 2 && p[2] == '[') {
    if (n == 3) return Item::NeedMore();
    if (!IsFinal(p[3])) return Item::Done(3);  // not a sequence after all: the byte is read anew
    Item item = Item::Done(4);
    if (p[3] >= 'A' && p[3] <= 'E') item.meaning = Meaning::OfKey(FunctionKey(p[3] - 'A'), 0);
    return item;
  }
  bool digitsOnly = true;
  for (std::size_t i = 2; i < n; ++i) {
    if (i >= KeyDecoder::kMaxSequence) {
      Item item;
      item.status = Item::Status::Overlong;
      item.length = i;
      item.dollarEnds = csi && digitsOnly;
      return item;
    }
    std::uint8_t b = p[i];
    bool dollarFinal = csi && b == '$' && digitsOnly && i > 2;
    if (IsFinal(b) || dollarFinal) {
      std::string_view body(reinterpret_cast<const char*>(p + 2), i - 2);
      Item item = Item::Done(i + 1);
      item.meaning = csi ? CsiMeaning(body, b) : Ss3Meaning(body, b);
      return item;
    }
    if (!IsInner(b)) return Item::Done(i);  // cut short by a byte that cannot be inside: dropped
    if (!IsDigit(b)) digitsOnly = false;
  }
  return Item::NeedMore();
}

// Everything that starts with ESC: a sequence, Alt with a key (ESC prefix), a lone Esc.
Item ScanEscape(const std::uint8_t* p, std::size_t n, Charset charset) {
  if (n == 1) return Item::NeedMore();
  std::uint8_t c = p[1];
  if (c == '[' || c == 'O') {
    Item item = ScanSequence(p, n);
    if (item.status == Item::Status::Done) item.key = Finish(item.meaning, 0);
    return item;
  }
  if (c == kEscByte) {
    if (n == 2) return Item::NeedMore();
    if (p[2] != '[' && p[2] != 'O') return Item::Done(2, Keystroke::Discard());  // Alt-Esc
    // Alt with a whole sequence (rxvt).
    Item item = ScanSequence(p + 1, n - 1);
    item.length += 1;
    item.prefixMods = kAlt;
    if (item.status == Item::Status::Done) item.key = Finish(item.meaning, kAlt);
    return item;
  }
  if (c == '\t') {
    // Shift-Tab in some console keymaps, Alt-Tab in others: the modifiers held tell.
    Item item = Item::Done(2, Keystroke::Ext(ext::kShiftTab));
    item.meaning = Meaning::OfText('\t', 0);
    return item;
  }
  if (c < 0x20 || c == 0x7F) return Item::Done(2, Keystroke::Discard());  // Alt with a control key
  if (c < 0x80) return Item::Done(2, ResolveText(c, kAlt));
  if (charset != Charset::Utf8) return Item::Done(2, Keystroke::Discard());
  Utf8 u = ScanUtf8(p + 1, n - 1);  // Alt with a character beyond ASCII: no key of the table
  if (!u.complete) return Item::NeedMore();
  return Item::Done(1 + u.length, Keystroke::Discard());
}

// A byte beyond ASCII from a terminal of an eight-bit character set: one character.
std::optional<Keystroke> EightBitCharacter(Charset charset, std::uint8_t b) {
  const int cp437 = TypedInCharset(charset, b);
  if (cp437 < 0) return std::nullopt;
  if (cp437 == 253) return Keystroke::Discard();
  return Keystroke::Char(static_cast<std::uint8_t>(cp437));
}

Item ScanItem(const std::uint8_t* p, std::size_t n, Charset charset) {
  if (p[0] == kEscByte) return ScanEscape(p, n, charset);
  if (p[0] == '\t') {
    Item item = Item::Done(1, Keystroke::Char(chr::kTab));
    item.meaning = Meaning::OfText('\t', 0);
    return item;
  }
  // A line feed is Ctrl-J, Ctrl-Enter and, from some terminals, the keypad's Enter at once; it
  // is read as Enter, so that the keypad's Enter works everywhere. Ctrl-J and Ctrl-Enter
  // still give 10 where a terminal reports them apart (extended keyboard reports).
  if (p[0] == '\n') return Item::Done(1, Keystroke::Char(chr::kEnter));
  if (p[0] < 0x80) return Item::Done(1, PlainCharacter(p[0]));
  if (charset != Charset::Utf8) return Item::Done(1, EightBitCharacter(charset, p[0]));
  Utf8 u = ScanUtf8(p, n);
  if (!u.complete) return Item::NeedMore();
  return Item::Done(u.length, u.valid ? PlainCharacter(u.ch) : std::nullopt);
}

unsigned ModifierBits(HeldModifiers m) { return (m.shift ? kShift : 0) | (m.ctrl ? kCtrl : 0) | (m.alt ? kAlt : 0); }

// The key with the modifiers held added, for the keys whose bytes do not change with them: the
// cursor, editing and function keys that came without modifiers of their own, and Tab. Other
// keys already carry theirs (Ctrl-A is 1, Alt-x an Esc prefix, Shift-a an A).
std::optional<Keystroke> WithModifiersHeld(const Item& item, unsigned held) {
  Meaning m = item.meaning;
  if (m.mods != 0) return item.key;
  if (m.kind == Meaning::Kind::Text && m.ch == '\t') return ResolveText('\t', held);
  if (m.kind != Meaning::Kind::Named) return item.key;
  // The console sends Shift-F1 and Shift-F2 as F11 and F12.
  if ((held & kShift) && (m.key == Key::F11 || m.key == Key::F12)) m.key = m.key == Key::F11 ? Key::F1 : Key::F2;
  return Finish(m, item.prefixMods | held);
}

}  // namespace

bool KeyDecoder::SkipByte(std::uint8_t b) {
  if (IsFinal(b) || (b == '$' && skip_ == Skip::ToFinalOrDollar)) {
    skip_ = Skip::None;
    return true;
  }
  if (IsInner(b)) {
    if (!IsDigit(b)) skip_ = Skip::ToFinal;
    return true;
  }
  skip_ = Skip::None;  // the sequence was cut short; this byte starts something new
  return false;
}

void KeyDecoder::Feed(const std::uint8_t* bytes, int count, std::vector<Keystroke>& out, HeldModifiers modifiers) {
  if (count <= 0) return;
  // The modifiers are known for a read as a whole: they belong to its key only when the read
  // brought one key and nothing else, not keys typed ahead nor the end of a key begun before.
  const unsigned modifierBits = held_.empty() && skip_ == Skip::None ? ModifierBits(modifiers) : 0;
  held_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  const auto* p = reinterpret_cast<const std::uint8_t*>(held_.data());
  std::size_t pos = 0;
  while (pos < held_.size()) {
    if (skip_ != Skip::None) {
      if (SkipByte(p[pos])) ++pos;
      continue;
    }
    Item item = ScanItem(p + pos, held_.size() - pos, charset_);
    if (item.status == Item::Status::NeedMore) break;
    if (modifierBits != 0 && pos == 0 && item.status == Item::Status::Done && item.length == held_.size())
      item.key = WithModifiersHeld(item, modifierBits);
    pos += item.length;
    if (item.status == Item::Status::Overlong) skip_ = item.dollarEnds ? Skip::ToFinalOrDollar : Skip::ToFinal;
    else if (item.key) out.push_back(*item.key);
  }
  held_.erase(0, pos);
}

int KeyDecoder::pendingWaitMs() const {
  if (!pending()) return 0;
  return held_.size() == 1 && static_cast<std::uint8_t>(held_[0]) == kEscByte ? kLoneEscWaitMs : kSequenceWaitMs;
}

void KeyDecoder::Timeout(std::vector<Keystroke>& out) {
  if (held_ == "\x1b") out.push_back(Keystroke::Char(chr::kEsc));
  else if (held_ == "\x1b\x1b") out.push_back(Keystroke::Discard());  // Alt-Esc
  held_.clear();
  skip_ = Skip::None;
}

}  // namespace quorvale
