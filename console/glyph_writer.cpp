/*
 * Fills a byte and a set flag for each glyph at construction, then compares the set each glyph
 * needs with the one last switched to.
 */
#include "console/glyph_writer.h"

namespace quorvale {

GlyphWriter::GlyphWriter(Charset charset) : charset_(charset), glyphs_(&Cp437AsUtf8()) {
  if (charset == Charset::Utf8) return;
  for (int b = 0; b < 256; ++b) {
    const EightBitGlyph glyph = EightBitGlyphOf(charset, static_cast<std::uint8_t>(b));
    eightBit_[static_cast<std::size_t>(b)].bytes[0] = glyph.byte;
    eightBit_[static_cast<std::size_t>(b)].length = 1;
    lineDrawing_[static_cast<std::size_t>(b)] = glyph.lineDrawing;
  }
  // Points into this object, so a copied pointer would still read the source's table; hence no
  // copying.
  glyphs_ = &eightBit_;
}

std::string_view GlyphWriter::Switch(Set set) {
  if (set_ == set) return {};
  // Recorded before the caller sends the bytes: dropping the result would leave later glyphs in
  // the wrong set.
  set_ = set;
  return set == Set::LineDrawing ? kLineDrawingSet : kTextSet;
}

std::string_view GlyphWriter::SwitchFor(std::uint8_t cp437) {
  if (!switchesSets()) return {};
  // A blank looks the same in either set.
  if (eightBit_[cp437].bytes[0] == ' ' && set_ != Set::Unknown) return {};
  // A blank gets here only while the set is Unknown, so the first glyph after Forget() settles it.
  return Switch(lineDrawing_[cp437] ? Set::LineDrawing : Set::Text);
}

std::string_view GlyphWriter::ToText() { return switchesSets() ? Switch(Set::Text) : std::string_view{}; }

}  // namespace quorvale
