#include "base/charsets.h"

#include <string_view>

#include "base/cp437.h"

namespace quorvale {

namespace {

constexpr char32_t kNoCharacter = 0xFFFF;

// The Unicode character of an upper byte (0xA0..0xFF) of the set; none for the controls.
char32_t UnicodeOfUpper(Charset charset, std::uint8_t byte) {
  if (byte < 0xA0) return kNoCharacter;
  if (charset != Charset::Latin9) return byte;
  switch (byte) {
    case 0xA4: return 0x20AC;
    case 0xA6: return 0x0160;
    case 0xA8: return 0x0161;
    case 0xB4: return 0x017D;
    case 0xB8: return 0x017E;
    case 0xBC: return 0x0152;
    case 0xBD: return 0x0153;
    case 0xBE: return 0x0178;
    default: return byte;
  }
}

// The line-drawing set's byte for the glyphs it has, double lines as single ones and every
// shade and block as its checkerboard; 0 for the rest.
char LineDrawingByte(std::uint8_t cp437) {
  // 0xB0..0xDF, in the order of code page 437.
  constexpr std::string_view kBoxes = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjlaaaaa";
  static_assert(kBoxes.size() == 48);
  if (cp437 >= 0xB0 && cp437 <= 0xDF) return kBoxes[cp437 - 0xB0];
  switch (cp437) {
    case 0x04: return '`';  // diamond
    case 0x1C: return 'm';  // right angle
    case 0x9C: return '}';  // pound sign
    case 0xE3: return '{';  // pi
    case 0xF1: return 'g';  // plus-minus
    case 0xF2: return 'z';  // greater-than or equal
    case 0xF3: return 'y';  // less-than or equal
    case 0xF8: return 'f';  // degree
    case 0xF9:
    case 0xFA: return '~';  // centred dot
    default: return 0;
  }
}

// The nearest plain form of every glyph beyond ASCII: the letter without its accent, an arrow
// as the sign it points like, a pictograph as a star or a ring.
char PlainForm(std::uint8_t cp437) {
  // 0x00..0x1F, then 0x80..0xFF; 0x7F (the house) is a caret.
  constexpr std::string_view kControls = " oo*****oooo****><|!PS_|^v><L-^v";
  constexpr std::string_view kUpper =
      "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>"
      "::#|++++++|+++++++++-++++++++=+++++++++++++#####"
      "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
  static_assert(kControls.size() == 32 && kUpper.size() == 128);
  if (cp437 < 0x20) return kControls[cp437];
  if (cp437 >= 0x80) return kUpper[cp437 - 0x80];
  if (cp437 == 0x7F) return '^';
  return static_cast<char>(cp437);
}

}  // namespace

std::optional<Charset> CharsetOfCodeset(std::string_view codeset) {
  if (codeset == "UTF-8" || codeset == "UTF8") return Charset::Utf8;
  if (codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII") return Charset::Ascii;
  if (codeset == "ISO-8859-1" || codeset == "ISO8859-1" || codeset == "ISO88591") return Charset::Latin1;
  if (codeset == "ISO-8859-15" || codeset == "ISO8859-15" || codeset == "ISO885915") return Charset::Latin9;
  return std::nullopt;
}

EightBitGlyph EightBitGlyphOf(Charset charset, std::uint8_t cp437) {
  const char32_t u = Cp437ToUnicode(cp437);
  if (u >= 0x20 && u <= 0x7E) return {false, static_cast<char>(u)};
  if (u >= 0xA0 && u <= 0xFF && charset != Charset::Ascii && UnicodeOfUpper(charset, static_cast<std::uint8_t>(u)) == u)
    return {false, static_cast<char>(u)};
  if (const char line = LineDrawingByte(cp437)) return {true, line};
  return {false, PlainForm(cp437)};
}

int TypedInCharset(Charset charset, std::uint8_t byte) {
  const char32_t u = UnicodeOfUpper(charset == Charset::Ascii ? Charset::Latin1 : charset, byte);
  return u == kNoCharacter ? -1 : UnicodeToCp437(u);
}

}  // namespace quorvale
