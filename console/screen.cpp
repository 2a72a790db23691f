/*
 * Turns the program's text into changes on an 80x25 grid of coloured cells, with one cursor and
 * one current colour shared by all the drawing calls. Text goes through WriteItem, which fits it
 * to the row, fills cells in runs and hands control codes to WriteByte. Filling column 80 leaves
 * the cursor at the pending column 81, and the line end follows when another glyph arrives. Code
 * that changes cells also raises the row's write count, which is how a reader of the model notices
 * a changed row.
 */
#include "console/screen.h"

#include <cstdlib>

#include "base/error_code.h"

namespace quorvale {

namespace {

// The control codes with a function on the screen: bell, tab, line feed, home, clear, carriage
// return and the four cursor moves. Every other byte shows its glyph.
constexpr std::uint32_t kControlFunctions =
    1u << 7 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12 | 1u << 13 | 1u << 28 | 1u << 29 | 1u << 30 | 1u << 31;

// The test below 32 comes first because shifting a 32-bit value by 32 or more is undefined.
bool IsControlFunction(std::uint8_t byte) { return byte < 32 && (kControlFunctions >> byte & 1u) != 0; }

}  // namespace

Screen::Screen() = default;

// Foreground 20 gives colour 4 blinking; background 12 is accepted by SetColor but shows as 4.
CellColor Screen::currentCellColor() const {
  return CellColor{static_cast<std::uint8_t>(foreground_ & 15), static_cast<std::uint8_t>(background_ & 7),
                   foreground_ >= 16};
}

// Blanks row 25 too, unlike control code 12, so the function-key line has to be drawn again.
void Screen::ClearScreen() {
  for (int r = 1; r <= kRows; ++r) BlankRow(r);
  if (functionKeyLine_) DrawFunctionKeyLine();
  row_ = 1;
  column_ = 1;
}

void Screen::SetColor(int foreground) {
  if (foreground < 0 || foreground > 31) Raise(code::kIllegalFunctionCall);
  foreground_ = foreground;
}

// Both values are checked before either is stored, so a refused call leaves the old pair whole.
void Screen::SetColor(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) Raise(code::kIllegalFunctionCall);
  foreground_ = foreground;
  background_ = background;
}

void Screen::Locate(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kCols) Raise(code::kIllegalFunctionCall);
  if (row == kRows && functionKeyLine_) Raise(code::kIllegalFunctionCall);
  row_ = row;
  column_ = column;
}

void Screen::PutText(std::string_view text) { WriteItem(text); }
void Screen::PutText(std::int64_t number) { WriteItem(NumberForm(number)); }

void Screen::PutLine(std::string_view text) {
  WriteItem(text);
  LineEnd();
}

void Screen::PutLine(std::int64_t number) {
  WriteItem(NumberForm(number));
  LineEnd();
}

void Screen::Beep() { ++bellsTotal_; }

void Screen::WriteItem(std::string_view text) {
  // Fit rule: a text that does not fit in the rest of the row starts on the next one.
  const int n = static_cast<int>(text.size());
  // At column 71 ten cells are left: 10 bytes stay, 11 move to the next row. Control codes count
  // in the length, and a text over 80 bytes still wraps.
  if (n > 0 && column_ != 1 && n > kPendingColumn - column_) LineEnd();
  // The program's texts are glyphs almost byte for byte: the glyphs up to the end of the row
  // or the next control code go straight into the row's cells.
  const CellColor color = currentCellColor();
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsControlFunction(static_cast<std::uint8_t>(text[i]))) {
      WriteByte(static_cast<std::uint8_t>(text[i++]));
      continue;
    }
    // After this the column is at most 80 and the byte is a glyph, so each pass writes at least
    // one cell and the loop advances.
    if (column_ == kPendingColumn) LineEnd();
    const int row = row_;
    int column = column_;
    // Taken anew on each pass, since a line end or control code may have changed the row.
    Cell* cells = &cells_[CellIndex(row, 1)];
    for (; i < text.size() && column <= kCols; ++i, ++column) {
      const auto byte = static_cast<std::uint8_t>(text[i]);
      if (IsControlFunction(byte)) break;
      cells[column - 1] = Cell{byte, color};
    }
    column_ = column;
    ++rowWrites_[static_cast<std::size_t>(row - 1)];
  }
}

void Screen::WriteByte(std::uint8_t byte) {
  // Which bytes are control codes is said once, above; what each does, here.
  if (!IsControlFunction(byte)) {
    PutGlyph(byte);
    return;
  }
  switch (byte) {
    case 7: Beep(); return;
    case 9:
      // Writes at least one blank: from column 1 it stops at 9, from 73 at the pending column 81.
      do PutGlyph(' ');
      while ((column_ - 1) % 8 != 0);
      return;
    case 10:
    case 13: LineEnd(); return;
    case 11:
      row_ = 1;
      column_ = 1;
      return;
    case 12:
      for (int r = 1; r <= kTextWindowBottom; ++r) BlankRow(r);
      row_ = 1;
      column_ = 1;
      return;
    case 28:
      // Columns 80 and 81 both step to the next row; on rows 24 and 25 the cursor stays put.
      if (column_ < kCols) ++column_;
      else if (row_ <= 23) {
        ++row_;
        column_ = 1;
      }
      return;
    case 29:
      if (column_ > 1) --column_;
      else if (row_ >= 2 && row_ <= 24) {
        --row_;
        column_ = kCols;
      }
      return;
    case 30:
      if (row_ >= 2 && row_ <= 24) --row_;
      return;
    case 31:
      if (row_ <= 23) ++row_;
      return;
    default: return;
  }
}

void Screen::PutGlyph(std::uint8_t byte) {
  if (column_ == kPendingColumn) LineEnd();
  Written(row_, column_) = Cell{byte, currentCellColor()};
  ++column_;
}

// CellIndex does not check ranges either, so callers must keep to rows 1 to 25 and columns 1 to
// 81.
void Screen::SetCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

// From row 25 this also scrolls rows 1 to 24 and lands on row 24.
void Screen::LineEnd() {
  column_ = 1;
  if (row_ <= 23) ++row_;
  else {
    ScrollUp(kTextWindowBottom);
    row_ = kTextWindowBottom;
  }
}

void Screen::ScrollUp(int lastRow) {
  // Runs from the top down, so each row is copied before it is overwritten.
  for (int r = 1; r < lastRow; ++r) {
    ++rowWrites_[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= kCols; ++c) cells_[CellIndex(r, c)] = cells_[CellIndex(r + 1, c)];
  }
  BlankRow(lastRow);
  ++scrolls_;
}

void Screen::BlankRow(int row) {
  const Cell blank{' ', currentCellColor()};
  ++rowWrites_[static_cast<std::size_t>(row - 1)];
  for (int c = 1; c <= kCols; ++c) cells_[CellIndex(row, c)] = blank;
}

// Control codes are stored as glyphs here, without their function.
void Screen::PutRaw(std::string_view text, bool keepColors) {
  for (char ch : text) {
    if (column_ == kPendingColumn) RawLineEnd();
    Cell& cell = Written(row_, column_);
    cell.ch = static_cast<std::uint8_t>(ch);
    if (!keepColors) cell.color = currentCellColor();
    ++column_;
  }
}

void Screen::RawLineEnd() {
  column_ = 1;
  if (row_ < kRows) ++row_;
  else ScrollUp(kRows);
}

void Screen::SetFunctionKeyLine(bool on) {
  functionKeyLine_ = on;
  if (on) DrawFunctionKeyLine();
  else BlankRow(kRows);
}

void Screen::DrawFunctionKeyLine() {
  const CellColor color = currentCellColor();
  // Ten slots of eight cells fill the row exactly; slot 10 starts at column 73. The cursor does
  // not move.
  for (int slot = 1; slot <= 10; ++slot) {
    std::string label = std::to_string(slot);
    label.resize(8, ' ');
    for (int i = 0; i < 8; ++i)
      Written(kRows, (slot - 1) * 8 + 1 + i) =
          Cell{static_cast<std::uint8_t>(label[static_cast<std::size_t>(i)]), color};
  }
}

std::string Screen::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= kCols; ++c) s.push_back(static_cast<char>(cell(row, c).ch));
  return s;
}

// A count of 0 gives an empty string, but an empty text is refused even then.
std::string RepeatChar(int count, std::string_view text) {
  if (text.empty() || count < 0) Raise(code::kIllegalFunctionCall);
  return std::string(static_cast<std::size_t>(count), text[0]);
}

// 42 becomes " 42 " and -5 becomes "-5 "; the blanks count when WriteItem fits the number to the
// row.
std::string NumberForm(std::int64_t number) {
  std::string s = number < 0 ? "-" : " ";
  s += std::to_string(number < 0 ? -number : number);
  s += ' ';
  return s;
}

}  // namespace quorvale
