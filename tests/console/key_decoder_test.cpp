#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/key_text.h"

namespace quorvale {
namespace {

using Keys = std::vector<Keystroke>;
using testing::BytesHex;
using testing::KeysText;

Keystroke C(int code) { return Keystroke::Char(static_cast<std::uint8_t>(code)); }
Keystroke E(int code) { return Keystroke::Ext(static_cast<std::uint8_t>(code)); }
const Keystroke D = Keystroke::Discard();

// Feeds the pieces as separate reads, then lets time run out, as the keyboard does when
// input stops.
Keys Decode(const std::vector<std::string>& pieces, Charset charset = Charset::Utf8) {
  KeyDecoder decoder(charset);
  Keys out;
  for (const std::string& piece : pieces)
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(piece.data()), static_cast<int>(piece.size()), out);
  decoder.Timeout(out);
  return out;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  Keys expected;
};

const std::string kLongDigits(40, '7');

// One row per key as a terminal family sends it. Every row is also decoded cut into two
// reads at each position and one byte per read: a cut must never change the keys.
const DecodeCase kCases[] = {
    // Cursor and editing keys, normal and application modes (xterm, VTE, tmux, screen, console).
    {"Up Down Right Left CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {E(72), E(80), E(77), E(75)}},
    {"xterm Home End CSI", "\x1b[H\x1b[F", {E(71), E(79)}},
    {"xterm Home End SS3", "\x1bOH\x1bOF", {E(71), E(79)}},
    {"tmux/console Home End 1~ 4~", "\x1b[1~\x1b[4~", {E(71), E(79)}},
    {"rxvt Home End 7~ 8~", "\x1b[7~\x1b[8~", {E(71), E(79)}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {E(82), E(83), E(73), E(81)}},
    {"keypad Enter and slash", "\x1bOM\x1bOo", {C(13), C('/')}},
    {"keypad * + - , . = in app mode",
     "\x1bOj\x1bOk\x1bOm\x1bOl\x1bOn\x1bOX",
     {C('*'), C('+'), C('-'), C(','), C('.'), C('=')}},
    {"keypad digits in app mode", "\x1bOp\x1bOt\x1bOy", {C('0'), C('4'), C('9')}},
    {"VTE Ctrl-keypad-Enter is Ctrl-Enter", "\x1bO5M", {C(10)}},
    {"Shift-keypad-Enter is Enter", "\x1bO2M", {C(13)}},
    {"keypad centre gives no key", "\x1b[E\x1bOE\x1b[G\x1bOu", {D, D, D, D}},

    // The keypad as the emulators sent it. Num Lock off, numeric keypad mode: the cursor
    // block's sequences; Num Lock on: digits. In application keypad mode rxvt and st send the
    // keypad's SS3 codes whatever Num Lock says: they can only be read as the digits.
    {"keypad Up Home Ins Del, Num Lock off: xterm VTE kitty alacritty st",
     "\x1b[A\x1b[H\x1b[2~\x1b[3~",
     {E(72), E(71), E(82), E(83)}},
    {"keypad Left Right Down End PgUp PgDn, Num Lock off",
     "\x1b[D\x1b[C\x1b[B\x1b[F\x1b[5~\x1b[6~",
     {E(75), E(77), E(80), E(79), E(73), E(81)}},
    {"keypad Up Home End Ins Del, Num Lock off: rxvt",
     "\x1b[A\x1b[7~\x1b[8~\x1b[2~\x1b[3~",
     {E(72), E(71), E(79), E(82), E(83)}},
    {"st Del Ins Ctrl-End with a numeric keypad (and the console's Pause)",
     "\x1b[P\x1b[4h\x1b[J",
     {E(83), E(82), E(117)}},
    {"st's Shift-Ins Shift-Home Shift-End Shift-Del give no key", "\x1b[4l\x1b[2J\x1b[K\x1b[2K", {}},
    {"keypad Home End under screen", "\x1b[1~\x1b[4~", {E(71), E(79)}},
    {"keypad with Num Lock on",
     "7894561230./*-+",
     {C('7'), C('8'), C('9'), C('4'), C('5'), C('6'), C('1'), C('2'), C('3'), C('0'), C('.'), C('/'), C('*'), C('-'),
      C('+')}},
    {"keypad in application mode: rxvt and st, either Num Lock",
     "\x1bOx\x1bOt\x1bOv\x1bOr\x1bOw\x1bOq\x1bOp\x1bOn",
     {C('8'), C('4'), C('6'), C('2'), C('7'), C('1'), C('0'), C('.')}},
    {"keypad Enter: SS3 M (xterm VTE urxvt screen), CR (st kitty), LF (alacritty, tmux)",
     "\x1bOM\r\n",
     {C(13), C(13), C(13)}},

    // Function keys.
    {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {E(59), E(60), E(61), E(62)}},
    {"F1-F5 11~-15~", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {E(59), E(60), E(61), E(62), E(63)}},
    {"F6-F10 17~-21~", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {E(64), E(65), E(66), E(67), E(68)}},
    {"F11 F12", "\x1b[23~\x1b[24~", {E(133), E(134)}},
    {"console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {E(59), E(60), E(61), E(62), E(63)}},
    {"xterm Shift/Ctrl/Alt-F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {E(84), E(94), E(104)}},
    {"Shift-F3 and Ctrl-F3, not cursor reports", "\x1b[1;2R\x1b[1;5R", {E(86), E(96)}},
    {"xterm Ctrl-F4 Alt-F4", "\x1b[1;5S\x1b[1;3S", {E(97), E(107)}},
    {"xterm Shift/Ctrl/Alt-F5", "\x1b[15;2~\x1b[15;5~\x1b[15;3~", {E(88), E(98), E(108)}},
    {"xterm Shift/Ctrl/Alt-F10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {E(93), E(103), E(113)}},
    {"xterm Shift/Ctrl/Alt-F11 and F12",
     "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
     {E(135), E(136), E(137), E(138), E(139), E(140)}},
    {"old xterm SS3 modifier digit", "\x1bO2P\x1bO5Q", {E(84), E(95)}},
    {"Ctrl-Shift-F5 and Ctrl-Alt-F1 are no keys", "\x1b[15;6~\x1b[1;7P", {D, D}},
    {"rxvt/console shifted F3-F10",
     "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
     {E(86), E(87), E(88), E(89), E(90), E(91), E(92), E(93)}},
    {"rxvt Shift-F11 Shift-F12", "\x1b[23$\x1b[24$", {E(135), E(136)}},
    {"rxvt Ctrl-F1 Ctrl-F10 Ctrl-F12", "\x1b[11^\x1b[21^\x1b[24^", {E(94), E(103), E(138)}},
    {"rxvt Ctrl+Shift F-keys are no keys", "\x1b[25^\x1b[23@\x1b[24@", {D, D, D}},
    {"rxvt Alt-F1 Alt-F12 by Esc prefix", "\x1b\x1b[11~\x1b\x1b[24~", {E(104), E(140)}},
    {"Esc prefix to an SS3 key", "\x1b\x1bOR", {E(106)}},
    {"Esc prefix to a console key", "\x1b\x1b[[A", {E(104)}},

    // Ctrl and Alt with cursor keys; Shift-Tab.
    {"xterm Ctrl-Left Ctrl-Right", "\x1b[1;5D\x1b[1;5C", {E(115), E(116)}},
    {"xterm Ctrl-Home Ctrl-End", "\x1b[1;5H\x1b[1;5F", {E(119), E(117)}},
    {"xterm Ctrl-PgUp Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", {E(132), E(118)}},
    {"rxvt Ctrl-Left Ctrl-Right", "\x1bOd\x1bOc", {E(115), E(116)}},
    // PuTTY with the cursor keys in normal mode: Ctrl with an arrow is the SS3 form; Ctrl-Up and
    // Ctrl-Down are outside the table. With modifiers of their own they keep them.
    {"PuTTY Ctrl-Left Ctrl-Right Ctrl-Up Ctrl-Down", "\x1bOD\x1bOC\x1bOA\x1bOB", {E(115), E(116), D, D}},
    {"SS3 arrows with a modifier digit", "\x1bO5D\x1bO1;2C", {E(115), D}},
    {"Alt with PuTTY's Ctrl-Left is no key", "\x1b\x1bOD", {D}},
    // What PuTTY's own terminal sent, key by key: its default keyboard (Home, End, Ins, Del,
    // PgUp, PgDn, keypad centre, F1, F10, F11, F12, Shift-F5, Shift-F10, Alt-F1, Alt-Left,
    // Ctrl-Left, Ctrl-Right, Ctrl-Del) and F1, F4, F5, Alt-F1 with "Xterm R6" function keys.
    {"PuTTY default keys",
     "\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[G\x1b[11~\x1b[21~\x1b[23~\x1b[24~\x1b[28~\x1b[34~"
     "\x1b\x1b[11~\x1b\x1b[D\x1bOD\x1bOC\x7f",
     {E(71), E(79), E(82), E(83), E(73), E(81), D, E(59), E(68), E(133), E(134), E(88), E(93), E(104), D, E(115),
      E(116), C(8)}},
    {"PuTTY Xterm R6 function keys", "\x1bOP\x1bOS\x1b[15~\x1b\x1bOP", {E(59), E(62), E(63), E(104)}},
    {"rxvt Ctrl-Home End PgUp PgDn", "\x1b[7^\x1b[8^\x1b[5^\x1b[6^", {E(119), E(117), E(132), E(118)}},
    {"keys outside the table are discarded",
     "\x1b[1;5A\x1b[1;5B\x1b[1;2D\x1b[1;3D\x1b[1;3H\x1b[2;5~\x1b[3;5~\x1b[1;2H",
     {D, D, D, D, D, D, D, D}},
    {"rxvt keys outside the table", "\x1bOa\x1b[d\x1b[a\x1b[7$\x1b[2^\x1b\x1b[D\x1b\x1b[7~", {D, D, D, D, D, D, D}},
    {"Shift-Tab CSI Z and Esc Tab", "\x1b[Z\x1b\t", {E(15), E(15)}},

    // Alt by Esc prefix.
    {"Alt letters either case",
     "\x1bq\x1bP\x1b"
     "a\x1bL\x1bz\x1bM",
     {E(16), E(25), E(30), E(38), E(44), E(50)}},
    {"Alt digits minus equals", "\x1b\x31\x1b\x39\x1b\x30\x1b-\x1b=", {E(120), E(128), E(129), E(130), E(131)}},
    {"Alt with punctuation or a control key", "\x1b,\x1b/\x1b\r\x1b\x7f\x1b\x01", {D, D, D, D, D}},
    {"Alt with a character beyond ASCII", "\x1b\xc3\xa9x", {D, C('x')}},
    {"Alt-Esc", "\x1b\x1b", {D}},
    {"Alt-Esc then a letter", "\x1b\x1bq", {D, C('q')}},
    // Under screen in xterm, Alt sets the character's eighth bit: Alt-q, Alt-1 and
    // Alt-Backspace arrive as the characters they then are, which an operator may also type.
    // Where code page 437 lacks the character (Alt-x), nothing comes.
    {"Alt-q Alt-1 Alt-Backspace under screen: n tilde, plus-minus, y diaeresis",
     "\xc3\xb1\xc2\xb1\xc3\xbf",
     {C(164), C(241), C(152)}},
    {"Alt-x under screen: o stroke, not in code page 437", "\xc3\xb8", {}},

    // One-byte keys.
    {"Backspace 7F and Ctrl-H", "\x7f\x08", {C(8), C(8)}},
    {"Ctrl-2 NUL", std::string("\0", 1), {E(3)}},
    {"control characters as they are",
     "\x01\x03\t\r\x1a\x1c\x1d\x1e\x1f",
     {C(1), C(3), C(9), C(13), C(26), C(28), C(29), C(30), C(31)}},
    {"line feed is Enter, Alt with it no key", "\n\x1b\n", {C(13), D}},
    {"typed ahead around a sequence", "ab\x1b[Bc", {C('a'), C('b'), E(80), C('c')}},
    {"lone Esc once time runs out", "\x1b", {C(27)}},
    {"a trailing Esc is the Esc key once time runs out", "x\x1b", {C('x'), C(27)}},

    // Extended keyboard reports (modifyOtherKeys, kitty/tmux CSI u).
    {"modifyOtherKeys Ctrl-Enter Ctrl-minus Shift-Enter",
     "\x1b[27;5;13~\x1b[27;5;45~\x1b[27;2;13~",
     {C(10), C(31), C(13)}},
    {"CSI u Ctrl-Backspace Ctrl-Enter Ctrl-a Alt-a",
     "\x1b[127;5u\x1b[13;5u\x1b[97;5u\x1b[97;3u",
     {C(127), C(10), C(1), E(30)}},
    {"CSI u Shift-Tab, Esc, and Ctrl-Tab (no key)", "\x1b[9;2u\x1b[27u\x1b[9;5u", {E(15), C(27), D}},
    {"CSI u with Num Lock on", "\x1b[97;133u", {C(1)}},

    // Bracketed paste and unknown sequences: nothing of them comes out.
    {"paste markers", "\x1b[200~ab\r\x1b[201~", {C('a'), C('b'), C(13)}},
    {"unknown CSI", "\x1b[?1;2c\x1b[99~\x1b[1;2;3;4A\x1b[>0;95;0c", {}},
    {"unknown SS3 and console forms", "\x1bOZ\x1b[[Z\x1bO1;2;3P", {}},
    {"parameter too large", "\x1b[70000~\x1b[1;65537D", {}},
    {"intermediate bytes", "\x1b[2 q\x1b[?2004;1$y", {}},
    {"overlong sequence then text", "\x1b[" + kLongDigits + "~z", {C('z')}},
    {"overlong digits ended by rxvt $", "\x1b[" + kLongDigits + "$z", {C('z')}},
    {"overlong sequence cut short by a control byte", "\x1b[" + kLongDigits + "\rz", {C(13), C('z')}},
    {"overlong with separators", "\x1b[" + std::string(30, ';') + "1;5Dz", {C('z')}},
    {"sequence cut short by a control byte", "\x1b[1\r\x1bO\x7f", {C(13), C(8)}},
    {"unfinished sequence at the end", "a\x1b[1;5", {C('a')}},
    {"unfinished SS3", "\x1bO", {}},
    {"unfinished Alt-sequence", "\x1b\x1b[", {}},

    // UTF-8 to code page 437.
    {"e acute", "\xc3\xa9", {C(130)}},
    {"sharp s, no-break space, shade", "\xc3\x9f\xc2\xa0\xe2\x96\x91", {C(225), C(255), C(176)}},
    {"beta folds to sharp s", "\xce\xb2", {C(225)}},
    {"character that maps to 253", "\xc2\xb2", {D}},
    {"no code page 437 form", "\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x98\xba", {}},
    {"C1 control in UTF-8 form", "\xc2\x85\xc2\x9b", {}},
    {"overlong forms and surrogates", "\xc0\xaf\xc1\xbf\xe0\x80\xaf\xf0\x80\x80\xaf\xed\xa0\x80", {}},
    {"stray continuation and F5-FF", "\x80\xbf\xf5\xfe\xff", {}},
    {"character cut short keeps the next byte",
     "\xc3"
     "a\xe2\x82"
     "b",
     {C('a'), C('b')}},
    {"unfinished character at the end", "x\xe2\x82", {C('x')}},
};

TEST(KeyDecoder, TerminalBytesBecomeKeys) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ": " + BytesHex(c.bytes));
    EXPECT_EQ(KeysText(Decode({c.bytes})), KeysText(c.expected)) << "one read";
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(KeysText(Decode({c.bytes.substr(0, cut), c.bytes.substr(cut)})), KeysText(c.expected))
          << "cut at " << cut;
    std::vector<std::string> bytes;
    for (char b : c.bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(KeysText(Decode(bytes)), KeysText(c.expected)) << "one byte per read";
  }
}

// A terminal of an eight-bit character set types one byte a character: é is 0x82 as from a
// UTF-8 terminal, the set's controls (0x80..0x9F) and characters code page 437 lacks are no
// keys, Alt with such a character is discarded, and every sequence is what it always is.
TEST(KeyDecoder, EightBitTerminalsTypeTheirOwnCharacters) {
  const DecodeCase cases[] = {
      {"José", "Jos\xe9", {C('J'), C('o'), C('s'), C(0x82)}},
      {"Ü and the pound sign", "\xdc\xa3", {C(0x9a), C(0x9c)}},
      {"C1 controls and the currency sign",
       "a\x9b\x85\xa4"
       "b",
       {C('a'), C('b')}},
      {"Alt with é", "\x1b\xe9", {D}},
      {"Up, F5, Alt-q", "\x1b[A\x1b[15~\x1bq", {E(72), E(63), E(16)}},
      {"é in UTF-8: two characters code page 437 lacks", "\xc3\xa9", {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + BytesHex(c.bytes));
    EXPECT_EQ(KeysText(Decode({c.bytes}, Charset::Latin1)), KeysText(c.expected));
  }
}

// Character keys never carry 0 or 253, whatever comes in.
TEST(KeyDecoder, NoByteGivesTheCharacterKeysZeroOr253) {
  for (int b = 0; b < 256; ++b) {
    for (int prefix = 0; prefix < 2; ++prefix) {
      std::string bytes = prefix ? "\x1b" : "";
      bytes.push_back(static_cast<char>(b));
      for (const Keystroke& k : Decode({bytes}))
        if (k.kind == Keystroke::Kind::Character) {
          EXPECT_TRUE(k.code != 0 && k.code != 253) << BytesHex(bytes);
        }
    }
  }
}

// The Linux console sends Ctrl-Left, Shift-Tab and the like as the plain keys' bytes; the
// terminal says which modifiers were held as a read came in.
struct Read {
  std::string bytes;
  HeldModifiers held;
};

struct HeldCase {
  const char* name;
  std::vector<Read> reads;
  Keys expected;
};

const HeldModifiers kCtrl{false, true, false};
const HeldModifiers kShiftHeld{true, false, false};
const HeldModifiers kAltHeld{false, false, true};

TEST(KeyDecoder, ModifiersHeldCompleteTheKeysWhoseBytesLeaveThemOut) {
  const HeldCase cases[] = {
      // The console's default keymap: cursor and editing keys, Tab, function keys.
      {"Ctrl-Left, Ctrl-Right", {{"\x1b[D", kCtrl}, {"\x1b[C", kCtrl}}, {E(ext::kCtrlLeft), E(ext::kCtrlRight)}},
      {"Ctrl-Home, Ctrl-End", {{"\x1b[1~", kCtrl}, {"\x1b[4~", kCtrl}}, {E(ext::kCtrlHome), E(ext::kCtrlEnd)}},
      {"Ctrl-PgUp, Ctrl-PgDn", {{"\x1b[5~", kCtrl}, {"\x1b[6~", kCtrl}}, {E(ext::kCtrlPgUp), E(ext::kCtrlPgDn)}},
      {"Shift-Tab", {{"\t", kShiftHeld}}, {E(ext::kShiftTab)}},
      {"Ctrl-F1, Ctrl-F6", {{"\x1b[[A", kCtrl}, {"\x1b[17~", kCtrl}}, {E(ext::kCtrlF1), E(ext::kCtrlF1 + 5)}},
      {"Shift-F1, Shift-F2 sent as F11, F12",
       {{"\x1b[23~", kShiftHeld}, {"\x1b[24~", kShiftHeld}},
       {E(ext::kShiftF1), E(ext::kShiftF1 + 1)}},
      {"Shift-F3 sent as F13", {{"\x1b[25~", kShiftHeld}}, {E(ext::kShiftF1 + 2)}},
      {"Ctrl-F11", {{"\x1b[23~", kCtrl}}, {E(ext::kCtrlF11)}},
      // Combinations outside the table are discarded, as everywhere else.
      {"Ctrl-Up, Shift-Left, Alt-Home, Ctrl-Ins",
       {{"\x1b[A", kCtrl}, {"\x1b[D", kShiftHeld}, {"\x1b[1~", kAltHeld}, {"\x1b[2~", kCtrl}},
       {D, D, D, D}},
      {"Ctrl-Tab, and Alt-Tab sent as Esc Tab", {{"\t", kCtrl}, {"\x1b\t", kAltHeld}}, {D, D}},
      {"Esc Tab with Shift held, or nothing said",
       {{"\x1b\t", kShiftHeld}, {"\x1b\t", {}}},
       {E(ext::kShiftTab), E(ext::kShiftTab)}},
      // Keys whose bytes already carry their modifiers stay as they are.
      {"Shift with a letter and a digit row key", {{"A", kShiftHeld}, {"!", kShiftHeld}}, {C('A'), C('!')}},
      {"Ctrl-A, Ctrl-Backspace", {{"\x01", kCtrl}, {"\x08", kCtrl}}, {C(1), C(8)}},
      {"Alt-x as an Esc prefix", {{"\x1bx", kAltHeld}}, {E(45)}},
      {"Enter and keypad digits", {{"\r", kCtrl}, {"8", kShiftHeld}}, {C(13), C('8')}},
      {"Ctrl-Left with its own modifier", {{"\x1b[1;5D", kCtrl}}, {E(ext::kCtrlLeft)}},
      {"Shift-Tab of its own", {{"\x1b[Z", kShiftHeld}}, {E(ext::kShiftTab)}},
      // Keys typed ahead share one read: the modifiers might have been held for any of them.
      {"two keys in one read", {{"\x1b[D\x1b[D", kCtrl}}, {E(ext::kLeft), E(ext::kLeft)}},
      {"a key and a letter in one read", {{"\x1b[Dx", kCtrl}}, {E(ext::kLeft), C('x')}},
      // The end of a key begun in an earlier read, and a key after such an end.
      {"a key split across reads", {{"\x1b[", kCtrl}, {"D", kCtrl}}, {E(ext::kLeft)}},
      {"a key after a split one", {{"\x1b[", {}}, {"C", {}}, {"\x1b[C", kCtrl}}, {E(ext::kRight), E(ext::kCtrlRight)}},
  };
  for (const HeldCase& c : cases) {
    KeyDecoder decoder;
    Keys out;
    for (const Read& r : c.reads)
      decoder.Feed(reinterpret_cast<const std::uint8_t*>(r.bytes.data()), static_cast<int>(r.bytes.size()), out,
                   r.held);
    decoder.Timeout(out);
    EXPECT_EQ(KeysText(out), KeysText(c.expected)) << c.name;
  }
}

struct WaitCase {
  const char* name;
  std::string held;
  int waitMs;
};

TEST(KeyDecoder, WaitsLongerOnceASequenceHasBegun) {
  const WaitCase cases[] = {
      {"nothing held", "", 0},
      {"a complete key", "a", 0},
      {"lone Esc", "\x1b", KeyDecoder::kLoneEscWaitMs},
      {"Esc [", "\x1b[", KeyDecoder::kSequenceWaitMs},
      {"Esc O", "\x1bO", KeyDecoder::kSequenceWaitMs},
      {"Esc Esc", "\x1b\x1b", KeyDecoder::kSequenceWaitMs},
      {"half a UTF-8 character", "\xc3", KeyDecoder::kSequenceWaitMs},
      {"Esc and half a UTF-8 character", "\x1b\xe2\x82", KeyDecoder::kSequenceWaitMs},
      {"inside an overlong sequence", "\x1b[" + kLongDigits, KeyDecoder::kSequenceWaitMs},
  };
  for (const WaitCase& c : cases) {
    KeyDecoder decoder;
    Keys out;
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(c.held.data()), static_cast<int>(c.held.size()), out);
    EXPECT_EQ(decoder.pendingWaitMs(), c.waitMs) << c.name;
    EXPECT_EQ(decoder.pending(), c.waitMs != 0) << c.name;
    EXPECT_LE(decoder.heldBytes(), KeyDecoder::kMaxSequence + 1) << c.name;
  }
}

// After a timeout nothing is held: what arrives later is read on its own.
TEST(KeyDecoder, TimeoutEndsWhatWasHeld) {
  KeyDecoder decoder;
  Keys out;
  auto feed = [&](const std::string& s) {
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<int>(s.size()), out);
  };
  feed("\x1b");
  decoder.Timeout(out);
  feed("[A");  // typed after the Esc: the characters [ and A
  feed("\x1b[1;");
  decoder.Timeout(out);
  feed("5D");
  feed("\x1b[" + kLongDigits);
  decoder.Timeout(out);
  feed("1~");
  EXPECT_EQ(KeysText(out), KeysText({C(27), C('['), C('A'), C('5'), C('D'), C('1'), C('~')}));
  EXPECT_FALSE(decoder.pending());
}

// However long an unknown sequence runs, none of it turns into characters, and the decoder
// holds no more than one sequence's worth.
TEST(KeyDecoder, EndlessSequenceIsDroppedWithBoundedMemory) {
  KeyDecoder decoder;
  Keys out;
  const std::string start = "\x1b[";
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(start.data()), 2, out);
  const std::string chunk(7, '9');
  for (int i = 0; i < 10000; ++i) {
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(chunk.data()), static_cast<int>(chunk.size()), out);
    ASSERT_LE(decoder.heldBytes(), KeyDecoder::kMaxSequence);
  }
  const std::string end = "~x";
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(end.data()), 2, out);
  EXPECT_EQ(KeysText(out), KeysText({C('x')}));
}

}  // namespace
}  // namespace quorvale
