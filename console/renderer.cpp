#include "console/renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/cp437.h"
#include "console/size_notice.h"

namespace quorvale {

namespace {

// A frame this large may reach the terminal in several reads; asking it to hold the picture
// until the end keeps it from showing a half-drawn screen. Small frames are not worth the
// sixteen bytes.
constexpr std::size_t kSynchronizedFrameBytes = 256;
constexpr std::string_view kBeginSynchronized = "\x1b[?2026h";
constexpr std::string_view kEndSynchronized = "\x1b[?2026l";

// A blank shows its background only (bytes 0 and 32 both come out as a space).
bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// A whole frame of the start screen is about 5,400 bytes: room for it from the start.
constexpr std::size_t kFrameBytes = 8192;

}  // namespace

Renderer::Renderer(Terminal& terminal) : terminal_(terminal), writer_(terminal.charset()), glyphs_(writer_.glyphs()) {
  frame_.reserve(kFrameBytes);
}

void Renderer::Invalidate() {
  painted_ = false;
  noticeShown_ = false;
  cursor_ = CursorSpot{};
  pen_ = TerminalPen{};
  cursorVisible_ = Known::Unknown;
  cursorStyle_ = -1;
  writer_.Forget();
}

void Renderer::Frame(const Screen& screen) {
  terminalColumns_ = terminal_.columns();
  const int terminalRows = terminal_.rows();
  frame_.clear();
  if (sizeNotice_ && !ScreenFits(terminalColumns_, terminalRows)) {
    NoticeFrame(terminalColumns_, terminalRows);
    RingBells(screen);
    WriteFrame();
    return;
  }
  columns_ = std::clamp(terminalColumns_, 0, kCols);
  rows_ = std::clamp(terminalRows, 0, kRows);
  if ((painted_ && (columns_ != paintedColumns_ || rows_ != paintedRows_)) || noticeShown_) Invalidate();

  // The model's cursor, within the part of the screen that fits; row 0 when nothing fits.
  cursorRow_ = cursorColumn_ = 0;
  if (rows_ > 0 && columns_ > 0) {
    cursorRow_ = std::min(screen.cursorRow(), rows_);
    cursorColumn_ = std::min({screen.cursorColumn(), kCols, columns_});
  }
  cursorShows_ = screen.cursorShape() != CursorShape::Hidden;

  std::string& out = frame_;
  const bool everyCell = !painted_;
  if (screen.cursorShape() == CursorShape::Hidden && cursorVisible_ != Known::Off) {
    out += "\x1b[?25l";  // before drawing, so the cursor is not seen running over the cells
    cursorVisible_ = Known::Off;
  }
  if (everyCell) {
    // Also wipes whatever a larger terminal shows beyond the 80 x 25 cells.
    out += "\x1b[0m\x1b[2J";
    pen_.state = TerminalPen::State::Reset;
  }
  PaintCells(screen, everyCell);
  FlushGlyphs();
  painted_ = true;
  paintedScreen_ = &screen;
  paintedColumns_ = columns_;
  paintedRows_ = rows_;

  RingBells(screen);
  ShowCursor(screen);
  WriteFrame();
}

// The notice is written whole when it is first shown and whenever the size changes; the frames
// between write nothing but bells. It leaves nothing of the screen known to be shown, so the
// screen is painted whole again once it fits.
void Renderer::NoticeFrame(int columns, int rows) {
  if (noticeShown_ && noticeColumns_ == columns && noticeRows_ == rows) return;
  frame_ += "\x1b[?25l\x1b[0m\x1b[2J\x1b[0;37;40m";  // in the console's first colours, light grey on black
  frame_ += writer_.ToText();
  const std::vector<std::string> lines = SizeNoticeLines(columns, rows);
  for (std::size_t i = 0; i < lines.size(); ++i) frame_ += "\x1b[" + std::to_string(i + 1) + "H" + lines[i];
  Invalidate();
  noticeShown_ = true;
  noticeColumns_ = columns;
  noticeRows_ = rows;
}

void Renderer::RingBells(const Screen& screen) {
  const int bells = screen.bellCount() - bellsRung_;
  if (bells > 0) frame_.append(static_cast<std::size_t>(bells), '\a');
  bellsRung_ = screen.bellCount();
}

void Renderer::WriteFrame() {
  std::string& out = frame_;
  if (out.empty()) return;
  if (out.size() > kSynchronizedFrameBytes) {
    out.insert(0, kBeginSynchronized);
    out += kEndSynchronized;
  }
  terminal_.Write(out);
  bytesWritten_ += out.size();
  ++writeCalls_;
}

bool Renderer::ForegroundShows(const Screen& screen, int row, int column) const {
  if (!IsBlank(screen.cell(row, column).ch)) return true;
  if (cursorShows_ && row == cursorRow_ && column == cursorColumn_) return true;
  // Some terminals let a glyph reach a pixel into the next cell and wipe that only where the
  // next cell's colours differ, so a blank beside a glyph keeps its own foreground.
  return (column > 1 && !IsBlank(screen.cell(row, column - 1).ch)) ||
         (column < kCols && !IsBlank(screen.cell(row, column + 1).ch));
}

bool Renderer::LooksLike(const Cell& shown, const Cell& wanted, const Screen& screen, int row, int column) const {
  if (shown == wanted) return true;
  if (!IsBlank(shown.ch) || ForegroundShows(screen, row, column)) return false;
  return shown.color.bg == wanted.color.bg && shown.color.blink == wanted.color.blink;
}

int Renderer::RewriteCost(const Screen& screen, int row, int from, int to) const {
  if (pen_.state != TerminalPen::State::Set) return -1;
  int bytes = 0;
  for (int column = from; column < to; ++column) {
    const Cell& wanted = screen.cell(row, column);
    if (!LooksLike(Cell{wanted.ch, pen_.color}, wanted, screen, row, column)) return -1;
    bytes += glyphs_[wanted.ch].length;
  }
  return bytes;
}

// After a frame every cell the terminal shows looks like the model's; only writing a row or
// the cursor showing on it can change that.
bool Renderer::RowMayDiffer(const Screen& screen, int row) const {
  return &screen != paintedScreen_ || screen.rowWrites(row) != paintedWrites_[static_cast<std::size_t>(row - 1)] ||
         (cursorShows_ && row == cursorRow_);
}

void Renderer::PaintCells(const Screen& screen, bool everyCell) {
  for (int row = 1; row <= rows_; ++row) {
    if (!everyCell && !RowMayDiffer(screen, row)) continue;
    paintedWrites_[static_cast<std::size_t>(row - 1)] = screen.rowWrites(row);
    const Cell* shown = &Shown(row, 1);
    const Cell* model = &screen.cell(row, 1);
    // A row written again just as it was passes with one comparison.
    const std::size_t rowBytes = sizeof(Cell) * static_cast<std::size_t>(columns_);
    if (!everyCell && std::memcmp(shown, model, rowBytes) == 0) continue;
    // Most cells of a changed row are as shown: one comparison of their bytes passes them.
    const auto asShown = [&](int column) {
      const std::size_t at = static_cast<std::size_t>(column - 1);
      return std::memcmp(&shown[at], &model[at], sizeof(Cell)) == 0 ||
             LooksLike(shown[at], model[at], screen, row, column);
    };
    for (int column = 1; column <= columns_;) {
      if (!everyCell && asShown(column)) {
        ++column;
        continue;
      }
      int end = column + 1;
      while (end <= columns_ && (everyCell || !asShown(end))) ++end;
      if (!cursor_.rowKnown || !cursor_.columnKnown || cursor_.row != row || cursor_.column != column)
        MoveCursor(screen, row, column);
      PutCells(screen, row, column, end);
      column = end;
    }
  }
}

void Renderer::FlushGlyphs() {
  frame_.append(glyphRun_.data(), glyphRunLength_);
  glyphRunLength_ = 0;
}

void Renderer::AppendToRun(std::string_view bytes) {
  if (bytes.empty()) return;
  if (glyphRunLength_ + bytes.size() > glyphRun_.size()) FlushGlyphs();
  std::memcpy(glyphRun_.data() + glyphRunLength_, bytes.data(), bytes.size());
  glyphRunLength_ += bytes.size();
}

void Renderer::SetCursorStyle(int style, std::string_view introducer, std::string_view final) {
  if (cursorStyle_ == style) return;
  frame_ += introducer;
  frame_ += std::to_string(style);
  frame_ += final;
  cursorStyle_ = style;
}

// Writes the model's cells [column, end) of the row, the cursor being on the first. A blank
// keeps the colour already set when that has its background: its foreground shows nowhere.
// The glyphs' bytes go straight into the run, kept in locals while the cells are written.
void Renderer::PutCells(const Screen& screen, int row, int column, int end) {
  const Cell* model = &screen.cell(row, 1);
  Cell* shown = &Shown(row, 1);
  const GlyphEncoding& glyphs = glyphs_;
  char* run = glyphRun_.data();
  std::size_t length = glyphRunLength_;
  for (int c = column; c < end; ++c) {
    const Cell cell = model[c - 1];
    if (!pen_.Is(cell.color)) {
      const bool keep = pen_.state == TerminalPen::State::Set && IsBlank(cell.ch) && pen_.color.bg == cell.color.bg &&
                        pen_.color.blink == cell.color.blink && !ForegroundShows(screen, row, c);
      if (!keep) {
        glyphRunLength_ = length;
        FlushGlyphs();
        length = 0;
        AppendColorChange(pen_, cell.color, frame_);
      }
    }
    if (writer_.switchesSets()) {
      const std::string_view change = writer_.SwitchFor(cell.ch);
      if (!change.empty()) {
        glyphRunLength_ = length;
        AppendToRun(change);
        length = glyphRunLength_;
      }
    }
    const GlyphBytes glyph = glyphs[cell.ch];
    if (length + glyph.bytes.size() > glyphRun_.size()) {
      glyphRunLength_ = length;
      FlushGlyphs();
      length = 0;
    }
    std::memcpy(run + length, glyph.bytes.data(), glyph.bytes.size());
    length += glyph.length;
    shown[c - 1] = Cell{cell.ch, pen_.color};
  }
  glyphRunLength_ = length;
  // In the terminal's last column the cursor stays there or waits to wrap, depending on the
  // terminal; only its row is certain.
  if (end - 1 < terminalColumns_) cursor_.column = end;
  else cursor_.columnKnown = false;
}

void Renderer::MoveCursor(const Screen& screen, int row, int column) {
  if (cursor_.rowKnown && cursor_.columnKnown && cursor_.row == row && cursor_.column == column) return;
  const CursorMove move =
      ShortestMove(cursor_, row, column, [&](int r, int from, int to) { return RewriteCost(screen, r, from, to); });
  FlushGlyphs();
  frame_ += move.controls;
  cursor_ = CursorSpot{true, true, row, column};
  if (move.textFrom == 0) return;
  for (int c = move.textFrom; c < column; ++c) {
    const std::uint8_t ch = screen.cell(row, c).ch;
    AppendGlyph(ch);
    Shown(row, c) = Cell{ch, pen_.color};
  }
}

// The terminal's cursor ends each frame on the model's cursor even while it is hidden, so it
// is in the right place when the end of the run shows it again. The pending column shows on
// the last column.
void Renderer::ShowCursor(const Screen& screen) {
  if (cursorRow_ > 0) MoveCursor(screen, cursorRow_, cursorColumn_);
  FlushGlyphs();
  if (!cursorShows_) return;
  const bool underline = screen.cursorShape() == CursorShape::Underline;
  if (terminal_.cursorShapes() == CursorShapes::LinuxConsole) {
    // The console's own sizes: an underline, and the lower half of the cell.
    SetCursorStyle(underline ? 2 : 4, "\x1b[?", "c");
  } else {
    // The common sequence has no half-height block; the full block tells insert from overwrite.
    SetCursorStyle(underline ? 4 : 2, "\x1b[", " q");
  }
  if (cursorVisible_ != Known::On) {
    frame_ += "\x1b[?25h";
    cursorVisible_ = Known::On;
  }
}

}  // namespace quorvale
