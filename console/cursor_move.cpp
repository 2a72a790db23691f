#include "console/cursor_move.h"

namespace quorvale {

namespace {

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

std::string Absolute(int row, int column) {
  std::string s = "\x1b[";
  if (row != 1 || column != 1) s += std::to_string(row);
  if (column != 1) s += ';' + std::to_string(column);
  s += 'H';
  return s;
}

// n bytes of one control, or the CSI form with a count, whichever is shorter.
std::string Repeated(int n, char single, char final) {
  std::string csi = Csi(n, final);
  if (static_cast<std::size_t>(n) <= csi.size()) return std::string(static_cast<std::size_t>(n), single);
  return csi;
}

}  // namespace

CursorMove ShortestMove(const CursorSpot& from, int row, int column, const TextCost& text, int& cost) {
  CursorMove best{Absolute(row, column), 0};
  cost = best.Bytes(0);
  if (from.rowKnown && from.columnKnown && from.row == row && from.column == column) {
    cost = 0;
    return CursorMove{};
  }
  if (!from.rowKnown) return best;

  auto consider = [&](std::string controls, int textFrom, int textBytes) {
    const int bytes = static_cast<int>(controls.size()) + textBytes;
    if (bytes < cost) {
      cost = bytes;
      best = CursorMove{std::move(controls), textFrom};
    }
  };

  // Onto the row: a relative move keeps the column. A line feed keeps it only where output
  // processing is off (the terminal may turn it into CR LF), so line feeds come before a
  // carriage return only.
  std::string vertical, downToColumnOne;
  if (row > from.row) {
    vertical = Csi(row - from.row, 'B');
    downToColumnOne = Repeated(row - from.row, '\n', 'B');
  } else if (row < from.row) {
    vertical = downToColumnOne = Csi(from.row - row, 'A');
  }

  // Then along it, from a known column or from column 1 after a carriage return.
  auto along = [&](const std::string& start, int at) {
    if (at == column) return consider(start, 0, 0);
    if (at < column) {
      consider(start + Csi(column - at, 'C'), 0, 0);
      const int bytes = text(row, at, column);
      if (bytes >= 0) consider(start, at, bytes);
    } else {
      consider(start + Repeated(at - column, '\b', 'D'), 0, 0);
    }
  };
  if (from.columnKnown) along(vertical, from.column);
  along(downToColumnOne + '\r', 1);
  return best;
}

}  // namespace quorvale
