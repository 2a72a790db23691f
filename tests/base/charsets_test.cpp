// The character sets besides UTF-8: how each code page 437 glyph shows there, and what a typed
// byte beyond ASCII is.
#include "base/charsets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quorvale {
namespace {

constexpr Charset kEightBit[] = {Charset::Ascii, Charset::Latin1, Charset::Latin9};

TEST(Charsets, TheLocalesCodesetNamesTheSet) {
  const struct {
    std::string_view codeset;
    std::optional<Charset> charset;
  } cases[] = {{"UTF-8", Charset::Utf8},         {"ANSI_X3.4-1968", Charset::Ascii},
               {"ISO-8859-1", Charset::Latin1},  {"ISO8859-1", Charset::Latin1},
               {"ISO-8859-15", Charset::Latin9}, {"KOI8-R", std::nullopt},
               {"EUC-JP", std::nullopt},         {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(CharsetOfCodeset(c.codeset), c.charset) << c.codeset;
}

// Frames, lines and shades of the program's own texts come from the line-drawing set, in every
// eight-bit set alike.
TEST(Charsets, TheProgramsBoxAndShadeGlyphsAreLinesOfTheLineDrawingSet) {
  const struct {
    std::uint8_t cp437;
    char line;
  } glyphs[] = {{176, 'a'}, {177, 'a'}, {179, 'x'}, {184, 'k'}, {190, 'j'}, {205, 'q'}, {212, 'm'}, {213, 'l'}};
  for (Charset charset : kEightBit)
    for (const auto& g : glyphs) {
      const EightBitGlyph shown = EightBitGlyphOf(charset, g.cp437);
      EXPECT_TRUE(shown.lineDrawing) << int(g.cp437);
      EXPECT_EQ(shown.byte, g.line) << int(g.cp437);
    }
}

// No glyph comes out as a control: not C0, not DEL, not the C1 bytes 0x80..0x9F that an
// eight-bit terminal obeys; a seven-bit set gets nothing beyond ASCII; and the line-drawing set's
// bytes are the ones it draws as lines.
TEST(Charsets, NoGlyphIsEverAControlByte) {
  for (Charset charset : kEightBit)
    for (int cp437 = 0; cp437 < 256; ++cp437) {
      const EightBitGlyph shown = EightBitGlyphOf(charset, static_cast<std::uint8_t>(cp437));
      const auto b = static_cast<unsigned char>(shown.byte);
      SCOPED_TRACE("code page 437 byte " + std::to_string(cp437) + " in set " + std::to_string(int(charset)));
      EXPECT_GE(b, 0x20);
      EXPECT_NE(b, 0x7F);
      EXPECT_FALSE(b >= 0x80 && b < 0xA0);
      EXPECT_TRUE(charset != Charset::Ascii || b < 0x80);
      EXPECT_TRUE(!shown.lineDrawing || (b >= 0x5F && b <= 0x7E));
    }
}

// A glyph the set has is itself; one it lacks, its nearest plain form.
TEST(Charsets, OtherGlyphsAsTheSetHasThemOrTheirPlainForm) {
  const struct {
    std::uint8_t cp437;
    Charset charset;
    char byte;
  } cases[] = {
      {'A', Charset::Ascii, 'A'},      {0x82, Charset::Latin1, '\xE9'},  // é
      {0x82, Charset::Ascii, 'e'},     {0x99, Charset::Latin1, '\xD6'},  // Ö
      {0xE1, Charset::Latin1, '\xDF'},                                   // ß
      {0xAB, Charset::Latin1, '\xBD'},                                   // ½
      {0xAB, Charset::Latin9, '%'},                                      // the byte of ½ is œ there
      {0xE0, Charset::Latin1, 'a'},                                      // α
      {0x7F, Charset::Latin1, '^'},                                      // the house
      {0x00, Charset::Latin1, ' '},
  };
  for (const auto& c : cases) {
    const EightBitGlyph shown = EightBitGlyphOf(c.charset, c.cp437);
    EXPECT_FALSE(shown.lineDrawing) << int(c.cp437);
    EXPECT_EQ(shown.byte, c.byte) << int(c.cp437) << " in set " << int(c.charset);
  }
}

// Typed é is 0x82 whichever eight-bit set typed it, as a UTF-8 terminal's é is; the set's
// controls and characters code page 437 lacks are nothing.
TEST(Charsets, TypedCharactersAreStoredInCodePage437) {
  const struct {
    Charset charset;
    std::uint8_t typed;
    int cp437;
  } cases[] = {{Charset::Latin1, 0xE9, 0x82}, {Charset::Latin9, 0xE9, 0x82}, {Charset::Ascii, 0xE9, 0x82},
               {Charset::Latin1, 0xDC, 0x9A}, {Charset::Latin1, 0xA3, 0x9C}, {Charset::Latin1, 0x9B, -1},
               {Charset::Latin1, 0x85, -1},   {Charset::Latin1, 0xA4, -1},   {Charset::Latin9, 0xA4, -1},
               {Charset::Latin1, 0xBD, 0xAB}, {Charset::Latin9, 0xBD, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(TypedInCharset(c.charset, c.typed), c.cp437) << int(c.typed) << " in set " << int(c.charset);
}

}  // namespace
}  // namespace quorvale
