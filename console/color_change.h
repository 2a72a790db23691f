// The shortest SGR sequence from the colour a terminal has set to the colour a cell needs,
// read the same by every terminal the program runs on.
#pragma once
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace quorvale {

// The terminal's graphic rendition as the renderer last left it.
struct TerminalPen {
  enum class State : std::uint8_t {
    Unknown,  // anything may be set: the next change states everything after a reset
    Reset,    // just after SGR 0: the terminal's default colours, no blink, normal intensity
    Set,      // `color` exactly
  };
  State state = State::Unknown;
  CellColor color{};

  bool Is(const CellColor& c) const { return state == State::Set && color == c; }
};

// Appends the shortest sequence that makes `pen` into `to`, and records it there; nothing
// when the pen is `to` already.
void AppendColorChange(TerminalPen& pen, const CellColor& to, std::string& out);

}  // namespace quorvale
