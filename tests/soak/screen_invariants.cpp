/*
 * Checks a screen against the rules for the moment at which it is looked at and gathers a line of
 * text for each breach, rather than stopping at the first. The cursor, the current colour and the
 * cells are checked at every moment; the later checks depend on the moment. The closing prompt is
 * recognised from the screen itself, and lifts the rules for row 25. Rows and columns count from
 * 1, positions in a row's text from 0.
 */
#include "soak/screen_invariants.h"

#include <string_view>

namespace quorvale::testing {

namespace {

constexpr std::string_view kLastKeyPrompt = "Hit any key to return to system";

// Ten slots of eight columns fill the 80 columns exactly: "1" and seven blanks up to "10" and six.
std::string FunctionKeyLineText() {
  std::string text;
  for (int slot = 1; slot <= 10; ++slot) {
    std::string label = std::to_string(slot);
    label.resize(8, ' ');
    text += label;
  }
  return text;
}

std::string Where(int row, int column) { return "(" + std::to_string(row) + "," + std::to_string(column) + ")"; }

}  // namespace

bool WaitsForLastKey(const Screen& screen) {
  // The prompt has 31 characters, so with the cursor at column 32 it starts at column 1; a cursor
  // further left cannot have the whole prompt before it.
  const int column = screen.cursorColumn() - static_cast<int>(kLastKeyPrompt.size());
  if (column < 1 || screen.cursorRow() < 1 || screen.cursorRow() > kRows) return false;
  return screen.RowText(screen.cursorRow())
             .compare(static_cast<std::size_t>(column - 1), kLastKeyPrompt.size(), kLastKeyPrompt) == 0;
}

std::vector<std::string> ScreenFaults(const Screen& screen, SoakMoment moment) {
  std::vector<std::string> faults;
  const int row = screen.cursorRow(), column = screen.cursorColumn();
  if (row < 1 || row > kRows || column < 1 || column > kPendingColumn)
    faults.push_back("cursor off the screen at " + Where(row, column));
  if (screen.foreground() < 0 || screen.foreground() > 31 || screen.background() < 0 || screen.background() > 15)
    faults.push_back("current colour " + std::to_string(screen.foreground()) + " on " +
                     std::to_string(screen.background()));
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      const CellColor& color = screen.cell(r, c).color;
      if (color.fg > 15 || color.bg > 7) {
        faults.push_back("cell " + Where(r, c) + " coloured " + std::to_string(color.fg) + " on " +
                         std::to_string(color.bg));
        // The break leaves only the column loop, so r is set to end the row loop too, after the
        // report has used it.
        r = kRows;  // one such report is enough
        break;
      }
    }

  if (moment == SoakMoment::LineEntry && (row > kTextWindowBottom || column > kCols))
    faults.push_back("line entry waits with the cursor at " + Where(row, column));

  if (moment != SoakMoment::RunEnded && !WaitsForLastKey(screen)) {
    if (row > kTextWindowBottom) faults.push_back("the program waits with the cursor on row 25");
    // Built once and kept, as the text is the same on every call.
    static const std::string kSlots = FunctionKeyLineText();
    const std::string bottom = screen.RowText(kRows);
    if (screen.functionKeyLine() && bottom != kSlots)
      faults.push_back("function-key line on, row 25 shows \"" + bottom + "\"");
    if (!screen.functionKeyLine() && bottom != std::string(kCols, ' '))
      faults.push_back("function-key line off, row 25 shows \"" + bottom + "\"");
    // Column 1 sets the colour that the rest of the row must share.
    for (int c = 2; c <= kCols; ++c)
      if (!(screen.cell(kRows, c).color == screen.cell(kRows, 1).color)) {
        faults.push_back("row 25 in more than one colour (column " + std::to_string(c) + ")");
        break;
      }
  }

  if (moment == SoakMoment::RunEnded) {
    if (screen.cursorShape() != CursorShape::Hidden) faults.push_back("the run ended with the cursor shown");
    if (screen.functionKeyLine()) faults.push_back("the run ended with the function-key line on");
  }
  return faults;
}

}  // namespace quorvale::testing
