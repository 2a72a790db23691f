#include "console/cursor_move.h"

namespace quorvale {

namespace {

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// CSI n X, the count left out when it is 1.
int CountedBytes(int n) { return n == 1 ? 3 : 3 + Digits(n); }

void AppendCounted(int n, char final, std::string& out) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += final;
}

int AbsoluteBytes(int row, int column) {
  if (column == 1) return row == 1 ? 3 : 3 + Digits(row);
  return 4 + Digits(row) + Digits(column);
}

void AppendAbsolute(int row, int column, std::string& out) {
  out += "\x1b[";
  if (row != 1 || column != 1) out += std::to_string(row);
  if (column != 1) {
    out += ';';
    out += std::to_string(column);
  }
  out += 'H';
}

// A step of n repeated once by a single control byte or by a CSI with a count, whichever is
// shorter.
struct Step {
  char single = 0;  // 0: not usable
  char final = 0;
  int count = 0;
  int Bytes() const { return count == 0 ? 0 : single && count <= CountedBytes(count) ? count : CountedBytes(count); }
  void AppendTo(std::string& out) const {
    if (count == 0) return;
    if (single && count <= CountedBytes(count)) out.append(static_cast<std::size_t>(count), single);
    else AppendCounted(count, final, out);
  }
};

struct Plan {
  bool absolute = true;
  Step vertical;
  bool carriageReturn = false;
  Step along;
  int textFrom = 0;
};

}  // namespace

CursorMove ShortestMove(const CursorSpot& from, int row, int column, const TextCost& text) {
  if (from.rowKnown && from.columnKnown && from.row == row && from.column == column) return CursorMove{};
  Plan best;
  int cost = AbsoluteBytes(row, column);
  if (from.rowKnown) {
    auto consider = [&](const Plan& plan, int bytes) {
      if (bytes < cost) cost = bytes, best = plan;
    };
    // Then along the row, from a known column or from column 1 after a carriage return.
    auto along = [&](Plan plan, int at) {
      const int before = plan.vertical.Bytes() + (plan.carriageReturn ? 1 : 0);
      if (at == column) return consider(plan, before);
      if (at < column) {
        plan.along = Step{0, 'C', column - at};
        consider(plan, before + plan.along.Bytes());
        const int bytes = text(row, at, column);
        if (bytes >= 0) {
          plan.along = Step{};
          plan.textFrom = at;
          consider(plan, before + bytes);
        }
      } else {
        plan.along = Step{'\b', 'D', at - column};
        consider(plan, before + plan.along.Bytes());
      }
    };
    // Onto the row: a relative move keeps the column. A line feed keeps it only where output
    // processing is off (the terminal may turn it into CR LF), so line feeds come before a
    // carriage return only.
    Plan keep;
    keep.absolute = false;
    if (row > from.row) keep.vertical = Step{0, 'B', row - from.row};
    else if (row < from.row) keep.vertical = Step{0, 'A', from.row - row};
    if (from.columnKnown) along(keep, from.column);
    Plan toColumnOne = keep;
    if (row > from.row) toColumnOne.vertical.single = '\n';
    toColumnOne.carriageReturn = true;
    along(toColumnOne, 1);
  }

  CursorMove move;
  if (best.absolute) {
    AppendAbsolute(row, column, move.controls);
    return move;
  }
  best.vertical.AppendTo(move.controls);
  if (best.carriageReturn) move.controls += '\r';
  best.along.AppendTo(move.controls);
  move.textFrom = best.textFrom;
  return move;
}

}  // namespace quorvale
