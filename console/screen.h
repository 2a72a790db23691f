// The 80x25 colour text screen as the program sees it: cells, one cursor, one current colour.
// Operations change only this model; the renderer shows it on the terminal.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kTextWindowBottom = 24;  // rows 1..24 scroll; row 25 never moves
inline constexpr int kPendingColumn = 81;

// Where the cell of a row and column (both from 1) lies among the 80 x 25 cells kept row by row.
constexpr std::size_t CellIndex(int row, int column) {
  return static_cast<std::size_t>(row - 1) * std::size_t{kCols} + static_cast<std::size_t>(column - 1);
}

struct CellColor {
  std::uint8_t fg = 7;  // 0..15
  std::uint8_t bg = 0;  // 0..7
  bool blink = false;
  friend bool operator==(const CellColor&, const CellColor&) = default;
};

struct Cell {
  std::uint8_t ch = ' ';  // a code page 437 byte
  CellColor color;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

class Screen {
 public:
  Screen();

  // The program's drawing operations. Failures raise ErrorCode 5 and change nothing.
  void ClearScreen();
  void SetColor(int foreground);
  void SetColor(int foreground, int background);
  void Locate(int row, int column);
  void PutText(std::string_view text);
  void PutText(std::int64_t number);
  void PutLine(std::string_view text);
  void PutLine(std::int64_t number);
  void Beep();

  // For line entry: one byte written as its glyph (no control function), with the pending
  // column and scrolling of ordinary writing, and a bare line end.
  void PutGlyph(std::uint8_t byte);
  void LineEnd();
  // Moves the cursor without the range check of Locate (line entry walks over row 25 too).
  void SetCursor(int row, int column);

  // For the end of a run: text and line ends outside the text window's rules (a line end on
  // row 24 moves to row 25; one on row 25 scrolls all 25 rows). With keepColors the bytes
  // take the colour their cells already have.
  void PutRaw(std::string_view text, bool keepColors = false);
  void RawLineEnd();

  // The function-key line of line entry on row 25.
  void SetFunctionKeyLine(bool on);
  bool functionKeyLine() const { return functionKeyLine_; }

  void SetCursorShape(CursorShape shape) { cursorShape_ = shape; }
  CursorShape cursorShape() const { return cursorShape_; }

  const Cell& cell(int row, int column) const { return cells_[CellIndex(row, column)]; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  CellColor currentCellColor() const;

  // Bells sounded so far; the renderer rings those it has not rung yet.
  int bellCount() const { return bellsTotal_; }
  // Rows the text window has scrolled in total (line entry follows its start cell with it).
  std::uint64_t scrollCount() const { return scrolls_; }

  // How many times the row's cells have been written so far: a row whose count is the same
  // as at the last frame is as it was then.
  std::uint32_t rowWrites(int row) const { return rowWrites_[static_cast<std::size_t>(row - 1)]; }

  // Text of one row, for tests and diagnostics.
  std::string RowText(int row) const;

 private:
  void WriteItem(std::string_view text);
  void WriteByte(std::uint8_t byte);
  // Rows 2 to lastRow move up one row and lastRow becomes blanks in the current colour: the
  // text window (lastRow 24), or the whole screen for the end of a run (25).
  void ScrollUp(int lastRow);
  void BlankRow(int row);
  Cell& Written(int row, int column) {
    ++rowWrites_[static_cast<std::size_t>(row - 1)];
    return cells_[CellIndex(row, column)];
  }
  void DrawFunctionKeyLine();

  std::array<Cell, kRows * kCols> cells_{};
  std::array<std::uint32_t, kRows> rowWrites_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  bool functionKeyLine_ = false;
  CursorShape cursorShape_ = CursorShape::Hidden;
  int bellsTotal_ = 0;
  std::uint64_t scrolls_ = 0;
};

// Count copies of the first byte of text; raises 5 for an empty text or a negative count.
std::string RepeatChar(int count, std::string_view text);

// The number form of an integer item: sign position, digits, one trailing blank.
std::string NumberForm(std::int64_t number);

}  // namespace quorvale
