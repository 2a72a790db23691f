// The terminal's character sets besides UTF-8 that the screen can be drawn in: one byte a
// character, the frames, lines and shades taken from the terminal's line-drawing set.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvale {

enum class Charset : std::uint8_t { Utf8, Ascii, Latin1, Latin9 };

// The character set a locale's codeset names ("UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", ...);
// none for one the screen cannot be drawn in.
std::optional<Charset> CharsetOfCodeset(std::string_view codeset);

// How a code page 437 glyph shows in an eight-bit character set: a byte of the set itself, or
// one of the line-drawing set (whose bytes 0x5F..0x7E are drawn as lines, shades and a few
// signs). A glyph that neither has comes as its nearest plain form. Never a byte 0x80..0x9F,
// which an eight-bit terminal takes as a control.
struct EightBitGlyph {
  bool lineDrawing = false;
  char byte = ' ';
};
EightBitGlyph EightBitGlyphOf(Charset charset, std::uint8_t cp437);

// The code page 437 byte of a character beyond ASCII typed in the character set, or -1 when
// code page 437 lacks it (or the byte is a control). A seven-bit set's terminal is taken to
// type the Latin-1 characters, as the common ones do.
int TypedInCharset(Charset charset, std::uint8_t byte);

}  // namespace quorvale
