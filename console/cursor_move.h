// The shortest way to take a terminal's cursor from where it is to a cell, using only moves
// that land on the same cell everywhere with autowrap off, whether or not the terminal turns a
// line feed into CR LF: an absolute placement, moves relative to the cursor, carriage return,
// line feeds before a carriage return, backspace, and plain text over cells that already show
// what the text would write.
#pragma once
#include <functional>
#include <string>

namespace quorvale {

// Where the terminal's cursor is, as far as the renderer knows. After a glyph in the
// terminal's last column the column is not known (the cursor may stay or wait to wrap) but
// the row is.
struct CursorSpot {
  bool rowKnown = false;
  bool columnKnown = false;
  int row = 1;
  int column = 1;
};

struct CursorMove {
  std::string controls;  // control functions first
  int textFrom = 0;      // then, when not 0, the cells of the target row from this column up to
                         // the target column written again as they are
};

// What writing cells [from, to) of `row` again as they are costs in bytes, or -1 when one of
// them would not look the same written with the colour set now.
using TextCost = std::function<int(int row, int from, int to)>;

// The cheapest move to (row, column), a cell inside the terminal (so that no line feed on the
// way scrolls). Ties go to the move with fewer cells rewritten.
CursorMove ShortestMove(const CursorSpot& from, int row, int column, const TextCost& text);

}  // namespace quorvale
