// Shows the screen model on a terminal: each frame writes, in one write(), only what differs
// from what the terminal shows now. A terminal smaller than the screen shows a notice of the
// size the program needs instead, until it is large enough again.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "console/color_change.h"
#include "console/cursor_move.h"
#include "console/glyph_writer.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorvale {

class Renderer {
 public:
  explicit Renderer(Terminal& terminal);

  // Writes what changed since the last frame (cells, bells, cursor place and shape).
  void Frame(const Screen& screen);
  // Forgets what the terminal shows, so that the next frame repaints everything.
  void Invalidate();
  // From now on a terminal smaller than the screen shows the part of the screen that fits,
  // not the notice: for the end of a run, whose last screen stays.
  void StopSizeNotice() { sizeNotice_ = false; }

  // Bytes and write() calls so far, for measurement.
  std::size_t bytesWritten() const { return bytesWritten_; }
  std::size_t writeCalls() const { return writeCalls_; }

 private:
  enum class Known : std::uint8_t { Unknown, Off, On };

  void NoticeFrame(int columns, int rows);
  void RingBells(const Screen& screen);
  void WriteFrame();
  void PaintCells(const Screen& screen, bool everyCell);
  // Whether a row may look different from what the terminal shows: it was written since the
  // last frame, or the cursor shows on it.
  bool RowMayDiffer(const Screen& screen, int row) const;
  void MoveCursor(const Screen& screen, int row, int column);
  void PutCells(const Screen& screen, int row, int column, int end);
  // A cell's glyph goes into the run of glyphs being written; anything else written to the
  // frame first ends the run (FlushGlyphs).
  void AppendGlyph(std::uint8_t ch) {
    if (writer_.switchesSets()) AppendToRun(writer_.SwitchFor(ch));
    const GlyphBytes& g = glyphs_[ch];
    if (glyphRunLength_ + g.bytes.size() > glyphRun_.size()) FlushGlyphs();
    for (std::size_t i = 0; i < g.bytes.size(); ++i) glyphRun_[glyphRunLength_ + i] = g.bytes[i];
    glyphRunLength_ += g.length;
  }
  void FlushGlyphs();
  // A switch of character set, in the run of glyphs it comes before.
  void AppendToRun(std::string_view bytes);
  void ShowCursor(const Screen& screen);
  void SetCursorStyle(int style, std::string_view introducer, std::string_view final);

  Cell& Shown(int row, int column) { return shown_[CellIndex(row, column)]; }
  // Whether the model cell's foreground shows: on a glyph, under the cursor (which many
  // terminals draw in the cell's foreground), and on a blank beside a glyph.
  bool ForegroundShows(const Screen& screen, int row, int column) const;
  // Whether the terminal's cell, shown as `shown`, looks like `wanted`, the model's cell there.
  bool LooksLike(const Cell& shown, const Cell& wanted, const Screen& screen, int row, int column) const;
  // Bytes of writing cells [from, to) of the row again with the colour set now, or -1 where
  // one of them would then look different.
  int RewriteCost(const Screen& screen, int row, int from, int to) const;

  Terminal& terminal_;
  GlyphWriter writer_;           // the glyphs in the terminal's character set
  const GlyphEncoding& glyphs_;  // the bytes the terminal is sent for each glyph
  std::string frame_;            // the frame being built, kept to reuse its storage
  std::array<char, 256> glyphRun_{};
  std::size_t glyphRunLength_ = 0;

  // What the terminal shows. Cells are only meaningful inside the size last painted.
  std::array<Cell, kRows * kCols> shown_{};
  bool painted_ = false;
  // The screen last painted and how often each of its rows had been written then.
  const Screen* paintedScreen_ = nullptr;
  std::array<std::uint32_t, kRows> paintedWrites_{};
  int paintedColumns_ = 0;
  int paintedRows_ = 0;
  int columns_ = 0;  // the part of the model that fits this frame
  int rows_ = 0;

  bool sizeNotice_ = true;    // a terminal too small gets the notice
  bool noticeShown_ = false;  // the terminal shows the notice for the size below
  int noticeColumns_ = 0;
  int noticeRows_ = 0;

  int terminalColumns_ = 0;
  // Where the cursor ends this frame (row 0 when no cell fits), and whether it shows there.
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool cursorShows_ = false;

  // The terminal's cursor and colour as the last frame left them.
  CursorSpot cursor_{};
  TerminalPen pen_{};
  Known cursorVisible_ = Known::Unknown;
  int cursorStyle_ = -1;  // the cursor style number last sent, -1 before any

  int bellsRung_ = 0;
  std::size_t bytesWritten_ = 0;
  std::size_t writeCalls_ = 0;
};

}  // namespace quorvale
