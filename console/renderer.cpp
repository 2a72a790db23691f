#include "console/renderer.h"

#include <algorithm>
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

// The program's palette orders blue, green, red as the bits 1, 2, 4; terminal colours order
// them red, green, blue.
constexpr int kTerminalColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

}  // namespace

Renderer::Renderer(Terminal& terminal) : terminal_(terminal) {}

void Renderer::Invalidate() {
  painted_ = false;
  noticeShown_ = false;
  cursorKnown_ = false;
  colorKnown_ = false;
  cursorVisible_ = Known::Unknown;
  cursorStyle_ = -1;
}

void Renderer::Frame(const Screen& screen) {
  const int terminalColumns = terminal_.columns();
  const int terminalRows = terminal_.rows();
  frame_.clear();
  if (sizeNotice_ && !ScreenFits(terminalColumns, terminalRows)) {
    NoticeFrame(terminalColumns, terminalRows);
    RingBells(screen);
    WriteFrame();
    return;
  }
  columns_ = std::clamp(terminalColumns, 0, kCols);
  rows_ = std::clamp(terminalRows, 0, kRows);
  if ((painted_ && (columns_ != paintedColumns_ || rows_ != paintedRows_)) || noticeShown_) Invalidate();

  std::string& out = frame_;
  const bool everyCell = !painted_;
  if (screen.cursorShape() == CursorShape::Hidden && cursorVisible_ != Known::Off) {
    out += "\x1b[?25l";  // before drawing, so the cursor is not seen running over the cells
    cursorVisible_ = Known::Off;
  }
  if (everyCell) {
    // Also wipes whatever a larger terminal shows beyond the 80 x 25 cells.
    out += "\x1b[0m\x1b[2J";
    colorKnown_ = false;
    cursorKnown_ = false;
  }
  PaintCells(screen, everyCell);
  painted_ = true;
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

void Renderer::PaintCells(const Screen& screen, bool everyCell) {
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shown = shown_[CellIndex(row, column)];
      if (!everyCell && shown == cell) continue;
      PlaceCursor(row, column);
      SetCellColor(cell.color);
      AppendCp437AsUtf8(cell.ch, frame_);
      shown = cell;
      // In the last column the terminal may keep the cursor there or hold a pending wrap,
      // depending on its autowrap mode; the next cell places it afresh either way.
      if (column < columns_) cursorColumn_ = column + 1;
      else cursorKnown_ = false;
    }
  }
}

void Renderer::SetCursorStyle(int style, std::string_view introducer, std::string_view final) {
  if (cursorStyle_ == style) return;
  frame_ += introducer;
  AppendNumber(style, frame_);
  frame_ += final;
  cursorStyle_ = style;
}

void Renderer::PlaceCursor(int row, int column) {
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return;
  frame_ += "\x1b[";
  if (row != 1 || column != 1) AppendNumber(row, frame_);
  if (column != 1) {
    frame_ += ';';
    AppendNumber(column, frame_);
  }
  frame_ += 'H';
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

// Every colour change states the whole attribute set, so nothing depends on the terminal's
// defaults or on attributes left over (a console that brightens by bold keeps it otherwise).
void Renderer::SetCellColor(const CellColor& color) {
  if (colorKnown_ && color_ == color) return;
  frame_ += "\x1b[0;";
  const int fg = color.fg & 15;
  AppendNumber(fg < 8 ? 30 + kTerminalColor[fg] : 90 + kTerminalColor[fg - 8], frame_);
  frame_ += ';';
  AppendNumber(40 + kTerminalColor[color.bg & 7], frame_);
  if (color.blink) frame_ += ";5";
  frame_ += 'm';
  colorKnown_ = true;
  color_ = color;
}

// The terminal's cursor ends each frame on the model's cursor even while it is hidden, so it
// is in the right place when the end of the run shows it again. The pending column shows on
// the last column.
void Renderer::ShowCursor(const Screen& screen) {
  if (rows_ > 0 && columns_ > 0)
    PlaceCursor(std::min(screen.cursorRow(), rows_), std::min({screen.cursorColumn(), kCols, columns_}));
  if (screen.cursorShape() == CursorShape::Hidden) return;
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
