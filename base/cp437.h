// Code page 437, the character set of every text in the program, and Unicode.
#pragma once
#include <cstdint>
#include <string>

namespace quorvale {

// The Unicode character code page 437 shows for a byte (the glyphs of 0..31 and 127 included).
char32_t Cp437ToUnicode(std::uint8_t byte);
// Appends the UTF-8 of the byte's glyph.
void AppendCp437AsUtf8(std::uint8_t byte, std::string& out);
// The code page 437 byte of a typed character, or -1 when code page 437 has none. Only the
// printable characters map: the pictographs of the control codes would pose as Ctrl keys.
int UnicodeToCp437(char32_t ch);
// A code page 437 text as UTF-8 (for names that meet the file system).
std::string Cp437ToUtf8(const std::string& text);

}  // namespace quorvale
