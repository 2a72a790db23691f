/*
 * Turns a fixture into terminal output in two passes: its lines are first sorted into text,
 * foreground and background rows, then the three are walked together cell by cell. Each row starts
 * with its own cursor placement, and each cell gives a colour sequence where needed and then its
 * glyph, either as it stands in UTF-8 or through code page 437 and the glyph writer. A fixture of
 * the wrong shape or with an unusable colour gives an empty string, which a drawn screen never is,
 * since that begins with the clearing sequences.
 */
#include "matrix/expected_screen_printer.h"

#include <sstream>
#include <vector>

#include "base/cp437.h"
#include "console/glyph_writer.h"

namespace quorvale::testing {

namespace {

constexpr int kRowsShown = 25;
constexpr int kColumnsShown = 80;

// The fixture's colour numbers order blue, green, red as bits 1, 2, 4; SGR's order red first.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// One UTF-8 character of `line` a cell.
std::vector<std::string> Glyphs(const std::string& line) {
  std::vector<std::string> glyphs;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    const std::size_t length = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
    glyphs.push_back(line.substr(i, length));
    i += length;
  }
  return glyphs;
}

// The code page 437 byte of one UTF-8 character of a fixture (its glyphs are the program's).
std::uint8_t Cp437Of(const std::string& glyph) {
  const auto b = static_cast<unsigned char>(glyph[0]);
  if (b < 0x80) return b;
  // The lead byte's payload bits come first, then six from each following byte: E2 94 80 goes 0x2,
  // 0x94, 0x2500.
  char32_t ch = b >= 0xf0 ? b & 0x07 : b >= 0xe0 ? b & 0x0f : b & 0x1f;
  for (std::size_t i = 1; i < glyph.size(); ++i) ch = (ch << 6) | (static_cast<unsigned char>(glyph[i]) & 0x3f);
  const int cp437 = UnicodeToCp437(ch);
  return cp437 < 0 ? '?' : static_cast<std::uint8_t>(cp437);
}

int HexDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

}  // namespace

std::string PrintedScreen(const std::string& fixture, std::optional<CursorCell> cursor, Charset charset) {
  GlyphWriter writer(charset);
  std::istringstream in(fixture);
  std::vector<std::string> text, foreground, background;
  // Null until the first heading, so lines ahead of it are dropped.
  std::vector<std::string>* part = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line == "text") part = &text;
    else if (line == "foreground") part = &foreground;
    else if (line == "background") part = &background;
    else if (part) part->push_back(line);
  }
  if (text.size() != kRowsShown || foreground.size() != kRowsShown || background.size() != kRowsShown) return {};

  // Cursor hidden, no wrap at the right margin (the bottom right cell must not scroll), cleared.
  std::string out = "\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
  // The last colours sent; empty at first, so the first cell sends its own.
  std::string pen;
  for (int r = 0; r < kRowsShown; ++r) {
    const std::vector<std::string> glyphs = Glyphs(text[static_cast<std::size_t>(r)]);
    const std::string& fg = foreground[static_cast<std::size_t>(r)];
    const std::string& bg = background[static_cast<std::size_t>(r)];
    if (glyphs.size() != kColumnsShown || fg.size() != kColumnsShown || bg.size() != kColumnsShown) return {};
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    for (std::size_t c = 0; c < kColumnsShown; ++c) {
      const int f = HexDigit(fg[c]);
      const bool blink = bg[c] >= 'A' && bg[c] <= 'H';
      // A to H are the blinking forms of backgrounds 0 to 7.
      const int b = blink ? bg[c] - 'A' : bg[c] - '0';
      if (f < 0 || b < 0 || b > 7) return {};
      // Foreground c on background B gives 0;91;44;5. The leading 0 ends a blink left by the cell
      // before.
      std::string sgr = "\x1b[0;" + std::to_string(f < 8 ? 30 + kAnsi[f] : 90 + kAnsi[f - 8]) + ";" +
                        std::to_string(40 + kAnsi[b]) + (blink ? ";5" : "") + "m";
      if (sgr != pen) out += pen = sgr;
      if (charset == Charset::Utf8) out += glyphs[c];
      else writer.Append(Cp437Of(glyphs[c]), out);
    }
  }
  out += writer.ToText();
  out += "\x1b[0m";
  // Placed last, because drawing the cells moves the cursor.
  if (cursor) out += "\x1b[" + std::to_string(cursor->row) + ";" + std::to_string(cursor->column) + "H\x1b[?25h";
  return out;
}

}  // namespace quorvale::testing
