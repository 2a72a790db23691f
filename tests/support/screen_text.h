// Reading the screen model in tests: the bytes of a stretch of one row, and whether two
// screens hold the same cells.
#pragma once
#include <cstddef>
#include <string>

#include "console/screen.h"

namespace quorvale::testing {

// The bytes of length cells from row, column; the stretch stops at the end of the row.
inline std::string CellText(const Screen& screen, int row, int column, std::size_t length) {
  std::string out;
  for (int c = column; c <= kCols && out.size() < length; ++c) out.push_back(static_cast<char>(screen.cell(row, c).ch));
  return out;
}

// Every cell alike: byte, colours and blink.
inline bool SameCells(const Screen& a, const Screen& b) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      if (!(a.cell(r, c) == b.cell(r, c))) return false;
  return true;
}

}  // namespace quorvale::testing
