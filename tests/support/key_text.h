// Keys and the bytes behind them as short texts, for messages that say which key went wrong.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/keystroke.h"

namespace quorvale::testing {

// "C13 E72 D B": character, extended, discarded and break keys with their codes.
inline std::string KeysText(const std::vector<Keystroke>& keys) {
  std::string out;
  for (const Keystroke& k : keys) {
    switch (k.kind) {
      case Keystroke::Kind::Character: out += "C" + std::to_string(k.code) + " "; break;
      case Keystroke::Kind::Extended: out += "E" + std::to_string(k.code) + " "; break;
      case Keystroke::Kind::Discarded: out += "D "; break;
      case Keystroke::Kind::Break: out += "B "; break;
    }
  }
  return out.empty() ? "(nothing)" : out;
}

// "1b 5b 41 ": each byte in hexadecimal.
inline std::string BytesHex(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    out += ' ';
  }
  return out.empty() ? "(nothing)" : out;
}

}  // namespace quorvale::testing
