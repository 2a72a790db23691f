// One keystroke as the keyboard queue holds it, and the key values that PollKey returns.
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

  static Keystroke Char(std::uint8_t c) { return {Kind::Character, c}; }
  static Keystroke Ext(std::uint8_t c) { return {Kind::Extended, c}; }
  static Keystroke Discard() { return {Kind::Discarded, 0}; }
  static Keystroke BreakKey() { return {Kind::Break, 0}; }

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

// Key values the program compares with.
namespace key {
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kUp{"\0H", 2};
inline const std::string kDown{"\0P", 2};
inline const std::string kLeft{"\0K", 2};
inline const std::string kRight{"\0M", 2};
}  // namespace key

// Extended key codes (second byte).
namespace ext {
inline constexpr std::uint8_t kShiftTab = 15, kCtrl2 = 3;
inline constexpr std::uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
inline constexpr std::uint8_t kShiftF11 = 135, kShiftF12 = 136, kCtrlF11 = 137, kCtrlF12 = 138, kAltF11 = 139,
                              kAltF12 = 140;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                              kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kCtrlPrtSc = 114, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
                              kCtrlHome = 119, kCtrlPgUp = 132;
inline constexpr std::uint8_t kAltDigit1 = 120;  // Alt-1..9, 0, minus, equals: 120..131
}  // namespace ext

}  // namespace quorvale
