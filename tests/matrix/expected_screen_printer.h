// Our own plain writer of an expected screen: the cells of a screen in fixture form put out with
// nothing but cursor placement, SGR colours and UTF-8 (or the glyphs and lines of an eight-bit
// character set, as the program's glyph writer puts them), so that an emulator shows what the
// program's screen should look like there, drawn by the emulator's own hand.
#pragma once
#include <optional>
#include <string>

#include "base/charsets.h"

namespace quorvale::testing {

struct CursorCell {
  int row = 1;     // 1..25
  int column = 1;  // 1..80
};

// The bytes that draw `fixture` (the text, foreground and background rows of a screen fixture)
// on a cleared terminal, the cursor hidden, or shown on `cursor`. Empty when `fixture` is not
// a whole screen.
std::string PrintedScreen(const std::string& fixture, std::optional<CursorCell> cursor = std::nullopt,
                          Charset charset = Charset::Utf8);

}  // namespace quorvale::testing
