// One keystroke as the keyboard queue holds it, the key values that PollKey returns, and the
// names of every key the program tells apart.
#pragma once
#include <cstdint>
#include <string>

namespace quorvale {

struct Keystroke {
  enum class Kind : std::uint8_t {
    Character,  // code 1..255 (0 only from a non-keyboard standard input)
    Extended,   // NUL + code
    Discarded,  // taken from the queue, yields no key
    Break,      // Ctrl-Break
  };
  Kind kind = Kind::Discarded;
  std::uint8_t code = 0;

  static constexpr Keystroke Char(std::uint8_t c) { return {Kind::Character, c}; }
  static constexpr Keystroke Ext(std::uint8_t c) { return {Kind::Extended, c}; }
  static constexpr Keystroke Discard() { return {Kind::Discarded, 0}; }
  static constexpr Keystroke BreakKey() { return {Kind::Break, 0}; }

  // The key value: empty for discarded keystrokes and Ctrl-Break.
  std::string KeyValue() const {
    switch (kind) {
      case Kind::Character: return std::string(1, static_cast<char>(code));
      case Kind::Extended: return std::string{'\0', static_cast<char>(code)};
      default: return {};
    }
  }
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The keys by name: a one-character key by its code (chr), an extended key by the code behind
// its NUL (ext). Code that tells keys apart uses these names and no numbers of its own; a
// screen compares a key value with CharKey(chr::kEnter) or ExtKey(ext::kUp).

namespace chr {
// Ctrl with a letter gives the letter's place in the alphabet: Ctrl('A') is 1.
constexpr std::uint8_t Ctrl(char upper) { return static_cast<std::uint8_t>(upper - 'A' + 1); }
// The control keys that have a key of their own share their code with a Ctrl-letter.
inline constexpr std::uint8_t kBackspace = Ctrl('H'), kTab = Ctrl('I'), kEnter = Ctrl('M');
inline constexpr std::uint8_t kCtrlEnter = Ctrl('J');  // the line feed, also Ctrl-J
inline constexpr std::uint8_t kCtrlC = Ctrl('C');      // arrives as a key, not as a stop
inline constexpr std::uint8_t kEsc = 27, kCtrlBackslash = 28, kCtrlRightBracket = 29, kCtrl6 = 30, kCtrlMinus = 31;
inline constexpr std::uint8_t kCtrlBackspace = 127;
inline constexpr std::uint8_t kNul = 0;           // only from a file or pipe, never typed
inline constexpr std::uint8_t kNeverTyped = 253;  // a character no keystroke yields
}  // namespace chr

namespace ext {
inline constexpr std::uint8_t kShiftTab = 15, kCtrl2 = 3;
inline constexpr std::uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104, kAltF10 = 113;
inline constexpr std::uint8_t kShiftF11 = 135, kShiftF12 = 136, kCtrlF11 = 137, kCtrlF12 = 138, kAltF11 = 139,
                              kAltF12 = 140;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                              kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kCtrlPrtSc = 114, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
                              kCtrlHome = 119, kCtrlPgUp = 132;
// Alt with a letter: the keyboard's rows, each in its order (Q..P, A..L, Z..M).
inline constexpr std::uint8_t kAltQ = 16, kAltP = 25, kAltA = 30, kAltL = 38, kAltZ = 44, kAltM = 50;
// Alt with 1..9, 0, minus, equals on the main keyboard, in that order.
inline constexpr std::uint8_t kAltDigit1 = 120, kAltEquals = 131;

// Every code of the extended-key table; a keystroke with any other code is discarded.
constexpr bool InTable(std::uint8_t code) {
  struct Run {
    std::uint8_t first = 0, last = 0;
  };
  constexpr Run kRuns[] = {
      {kCtrl2, kCtrl2},    {kShiftTab, kShiftTab},  {kAltQ, kAltP},           {kAltA, kAltL},         {kAltZ, kAltM},
      {kF1, kF10},         {kHome, kPgUp},          {kLeft, kLeft},           {kRight, kRight},       {kEnd, kDel},
      {kShiftF1, kAltF10}, {kCtrlPrtSc, kCtrlHome}, {kAltDigit1, kAltEquals}, {kCtrlPgUp, kCtrlPgUp}, {kF11, kAltF12},
  };
  for (const Run& run : kRuns)
    if (code >= run.first && code <= run.last) return true;
  return false;
}

constexpr bool IsFunctionKey(std::uint8_t code) {
  return (code >= kF1 && code <= kF10) || code == kF11 || code == kF12;
}
}  // namespace ext

// The key value PollKey returns for a named key.
inline std::string CharKey(std::uint8_t code) { return Keystroke::Char(code).KeyValue(); }
inline std::string ExtKey(std::uint8_t code) { return Keystroke::Ext(code).KeyValue(); }

}  // namespace quorvale
