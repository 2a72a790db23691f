// Code page 437, the character set of every text in the program, and Unicode.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale {

// The Unicode character code page 437 shows for a byte (the glyphs of 0..31 and 127 included).
char32_t Cp437ToUnicode(std::uint8_t byte);
// Appends the UTF-8 of the byte's glyph.
void AppendCp437AsUtf8(std::uint8_t byte, std::string& out);

// A glyph as the bytes a terminal is sent for it.
struct GlyphBytes {
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
  std::string_view view() const { return {bytes.data(), length}; }
};
using GlyphEncoding = std::array<GlyphBytes, 256>;
// Every byte's glyph in UTF-8, worked out once, for output a cell at a time.
const GlyphEncoding& Cp437AsUtf8();
// The code page 437 byte of a typed character, or -1 when code page 437 has none. Only the
// printable characters map: the pictographs of the control codes would pose as Ctrl keys.
int UnicodeToCp437(char32_t ch);
// A code page 437 text as UTF-8 (for names that meet the file system).
std::string Cp437ToUtf8(const std::string& text);

}  // namespace quorvale
