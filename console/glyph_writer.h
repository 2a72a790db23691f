// The bytes the terminal is sent for each code page 437 glyph, in its character set: UTF-8, or
// one byte a glyph in an eight-bit set, where frames, lines and shades come from the terminal's
// line-drawing set (ESC ( 0) and text from its text set (ESC ( B). It keeps track of which set
// the terminal has, so that a switch goes out only where the set changes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/charsets.h"
#include "base/cp437.h"

namespace quorvale {

class GlyphWriter {
 public:
  static constexpr std::string_view kTextSet = "\x1b(B";
  static constexpr std::string_view kLineDrawingSet = "\x1b(0";

  explicit GlyphWriter(Charset charset);
  GlyphWriter(const GlyphWriter&) = delete;
  GlyphWriter& operator=(const GlyphWriter&) = delete;
  ~GlyphWriter() = default;

  // Each glyph's bytes, without a switch of set.
  const GlyphEncoding& glyphs() const { return *glyphs_; }
  // Whether glyphs may need a switch of set before them (not in UTF-8).
  bool switchesSets() const { return charset_ != Charset::Utf8; }
  // The switch the terminal needs before the glyph, empty if none; from then on it has that set.
  std::string_view SwitchFor(std::uint8_t cp437);
  // The switch back to the text set, for bytes written past this writer (plain ASCII).
  std::string_view ToText();
  // The terminal's set is not known any more (a repaint after a stop, say).
  void Forget() { set_ = Set::Unknown; }
  // The glyph with the switch it needs.
  void Append(std::uint8_t cp437, std::string& out) {
    if (switchesSets()) out += SwitchFor(cp437);
    out += glyphs()[cp437].view();
  }

 private:
  enum class Set : std::uint8_t { Unknown, Text, LineDrawing };
  std::string_view Switch(Set set);

  Charset charset_;
  GlyphEncoding eightBit_{};  // the glyphs' bytes in an eight-bit set
  std::array<bool, 256> lineDrawing_{};
  const GlyphEncoding* glyphs_;
  Set set_ = Set::Unknown;
};

}  // namespace quorvale
