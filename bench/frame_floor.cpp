#include "frame_floor.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/cp437.h"

namespace quorvale::bench {

namespace {

constexpr int kPens = 258;  // 16 foregrounds x 8 backgrounds x blink, after SGR 0, unknown
// Marks a pen that cannot be reached. A quarter of the int range leaves room to add byte counts to
// it without overflow, so tests use < kNever, not equality.
constexpr int kNever = std::numeric_limits<int>::max() / 4;
using Costs = std::array<int, kPens>;

// Foreground in bits 0 to 3, background in 4 to 6, blink in 7: 11 on 1 blinking is 11 + 16 + 128 =
// 155.
int PenOf(int fg, int bg, bool blink) { return fg + 16 * bg + (blink ? 128 : 0); }
int FgOf(int pen) { return pen & 15; }
int BgOf(int pen) { return (pen >> 4) & 7; }
bool BlinkOf(int pen) { return pen >= 128; }

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
// CSI n X, the count left out when it is 1.
int CountedLength(int n) { return n == 1 ? 3 : 3 + Digits(n); }

// The shortest SGR from one pen to a colour, read alike by every terminal: only what differs
// (22 first where a dark foreground follows a bright one, for the Linux console), or a reset
// and everything.
int ColorChange(int from, int to) {
  if (from == to) return 0;
  const int whole = 8 + (BlinkOf(to) ? 2 : 0);  // CSI 3x;4x[;5] m
  if (from == TerminalState::kReset) return whole;
  if (from == TerminalState::kUnknown) return whole + 2;  // 0;
  // From 11 on 0 to 3 on 0 takes 22 and a foreground code: 4 digits in 2 codes, 3 + 4 + 1 = 8
  // bytes.
  int chars = 0, codes = 0;
  if (FgOf(from) != FgOf(to)) {
    if (FgOf(from) >= 8 && FgOf(to) < 8) chars += 2, ++codes;
    chars += 2, ++codes;
  }
  if (BgOf(from) != BgOf(to)) chars += 2, ++codes;
  if (BlinkOf(from) != BlinkOf(to)) chars += BlinkOf(to) ? 1 : 2, ++codes;
  // The 3 covers ESC, [ and m, and codes - 1 the semicolons. The reset wins when much differs:
  // bright to dark, a new background and blink off would take 14 bytes against 10.
  return std::min(whole + 2, 3 + chars + codes - 1);
}

// Built once, because Write looks up a change for many pairs of pens per cell. Targets from 256 up
// stay at kNever: no colour change leads to the reset or unknown pen.
const std::vector<int>& ColorChanges() {
  static const std::vector<int> table = [] {
    std::vector<int> t(static_cast<std::size_t>(kPens * kPens), kNever);
    for (int from = 0; from < kPens; ++from)
      for (int to = 0; to < 256; ++to)
        t[static_cast<std::size_t>(from) * kPens + static_cast<std::size_t>(to)] = ColorChange(from, to);
    return t;
  }();
  return table;
}

int Utf8Length(char32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

struct Spot {
  bool rowKnown = false, columnKnown = false;
  int row = 1, column = 1;
};

class Floor {
 public:
  Floor(const FloorScreen& after) : after_(after) {}

  // On a glyph, under a visible cursor, and on a blank beside a glyph (which some terminals
  // let reach a pixel into it, wiped only where the blank's colours differ).
  bool ForegroundShows(const FloorCell& c, int row, int column) const {
    if (c.ch != U' ') return true;
    if (after_.cursorVisible && row == after_.cursorRow && column == after_.cursorColumn) return true;
    return (column > 1 && after_.at(row, column - 1).ch != U' ') ||
           (column < kCols && after_.at(row, column + 1).ch != U' ');
  }

  // A different foreground that cannot be seen is no difference, so such a cell need not be
  // written.
  bool Alike(const FloorCell& shown, const FloorCell& wanted, int row, int column) const {
    return shown.ch == wanted.ch && shown.bg == wanted.bg && shown.blink == wanted.blink &&
           (shown.fg == wanted.fg || !ForegroundShows(wanted, row, column));
  }

  // The cell written where the cursor is, with any pen that shows it right.
  Costs Write(const Costs& in, int row, int column) const {
    const FloorCell& c = after_.at(row, column);
    const std::vector<int>& change = ColorChanges();
    Costs out;
    out.fill(kNever);
    const int glyph = Utf8Length(c.ch);
    if (c.fg < 0 || c.bg < 0) {  // the terminal's default colours: only after a reset
      out[TerminalState::kReset] = in[TerminalState::kReset] + glyph;
      return out;
    }
    // The cheapest way to write the cell with pen `to`: the minimum over every pen the cursor may
    // arrive with.
    auto reach = [&](int to) {
      int best = kNever;
      for (int from = 0; from < kPens; ++from) {
        const int before = in[static_cast<std::size_t>(from)];
        if (before < kNever)
          best = std::min(best, before + change[static_cast<std::size_t>(from) * kPens + static_cast<std::size_t>(to)]);
      }
      out[static_cast<std::size_t>(to)] = best + glyph;
    };
    if (ForegroundShows(c, row, column)) {
      reach(PenOf(c.fg, c.bg, c.blink));
    } else {
      // All 16 foregrounds stay open on such a blank, so the choice can fall to whatever suits the
      // next glyph.
      for (int fg = 0; fg < 16; ++fg) reach(PenOf(fg, c.bg, c.blink));
    }
    return out;
  }

  // A blank that an erase can leave: its foreground shows nowhere, and it does not blink (an
  // erased cell takes the background alone).
  bool Erasable(int row, int column) const {
    const FloorCell& c = after_.at(row, column);
    return c.ch == U' ' && c.bg >= 0 && !c.blink && !ForegroundShows(c, row, column);
  }

  // Whether every cell from `column` to the end of the row can be erased in one go, in the
  // background of the first.
  bool RestErasable(int row, int column) const {
    for (int c = column; c <= kCols; ++c)
      if (!Erasable(row, c) || after_.at(row, c).bg != after_.at(row, column).bg) return false;
    return true;
  }

  // Cells erased from the cursor on by a sequence of `bytes`, with a pen of their background;
  // the cursor stays.
  Costs Erase(const Costs& in, int row, int column, int bytes) const {
    const std::vector<int>& change = ColorChanges();
    const int bg = after_.at(row, column).bg;
    Costs out;
    out.fill(kNever);
    for (int fg = 0; fg < 16; ++fg) {
      const int to = PenOf(fg, bg, false);
      int best = kNever;
      for (int from = 0; from < kPens; ++from) {
        const int before = in[static_cast<std::size_t>(from)];
        if (before < kNever)
          best = std::min(best, before + change[static_cast<std::size_t>(from) * kPens + static_cast<std::size_t>(to)]);
      }
      out[static_cast<std::size_t>(to)] = best + bytes;
    }
    return out;
  }

  Costs WriteCells(Costs costs, int row, int from, int to) const {
    for (int column = from; column < to; ++column) costs = Write(costs, row, column);
    return costs;
  }

  // Bytes to move within a row. Going left, backspaces compete with the counted form: 3 columns
  // cost 3 bytes rather than 4, but 5 columns cost 4 rather than 5.
  static int Along(int from, int to) {
    if (to == from) return 0;
    if (to > from) return CountedLength(to - from);
    return std::min(from - to, CountedLength(from - to));
  }

  // The cursor taken to (row, column): by control functions alone, or with the cells before
  // the target written again on the way.
  static Costs Reach(const Costs& in, const Spot& from, int row, int column, const Floor& floor) {
    Costs out = in;
    if (from.rowKnown && from.columnKnown && from.row == row && from.column == column) return out;
    // The absolute move, which needs no known position; a row or column of 1 is left out where the
    // sequence allows it.
    int move = column == 1 ? (row == 1 ? 3 : 3 + Digits(row)) : 4 + Digits(row) + Digits(column);
    int keepColumn = kNever;   // onto the row with the column kept
    int toColumnOne = kNever;  // onto the row at column 1
    if (from.rowKnown) {
      const int down = row - from.row;
      keepColumn = down == 0 ? 0 : CountedLength(std::abs(down));
      // A carriage return plus line feeds or a counted move: from row 3, column 40 to row 5,
      // column 1 takes 2 + 1 = 3 bytes, against 4 for the absolute move.
      toColumnOne = (down > 0 ? std::min(down, CountedLength(down)) : keepColumn) + 1;
      if (from.columnKnown) move = std::min(move, keepColumn + Along(from.column, column));
      move = std::min(move, toColumnOne + Along(1, column));
    }
    // A move leaves the pen alone, so every reachable entry rises by the same amount.
    for (int& c : out) c = c < kNever ? c + move : kNever;
    // Rewriting the cells in between can beat a move: two ASCII cells in the current pen take 2
    // bytes, a counted move 4. The text may also change the pen, so the minimum is taken pen by
    // pen.
    auto viaText = [&](int extra, int start) {
      Costs t = in;
      for (int& c : t) c = c < kNever ? c + extra : kNever;
      t = floor.WriteCells(t, row, start, column);
      for (std::size_t p = 0; p < out.size(); ++p) out[p] = std::min(out[p], t[p]);
    };
    if (from.rowKnown && from.columnKnown && from.column < column) viaText(keepColumn, from.column);
    if (from.rowKnown && column > 1) viaText(toColumnOne, 1);
    return out;
  }

 private:
  const FloorScreen& after_;
};

// Bytes of the control sequence or character starting at `i`, and whether it is about cells
// and the cursor's place (moves, colours, text) rather than fixed (modes, bells, clearing).
struct Piece {
  std::size_t length;
  bool fixed;
  bool clears;
};

// A sequence ends at its first byte from 0x40 to 0x7e. Text goes byte by byte, so a UTF-8
// character makes several pieces, none of them fixed.
Piece PieceAt(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
    std::size_t j = i + 2;
    while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) ++j;
    const char final = j < s.size() ? s[j] : 0;
    const bool fixed = final == 'h' || final == 'l' || final == 'q' || final == 'J';
    return {j + 1 - i, fixed, final == 'J'};
  }
  if (b == 0x1b && i + 1 < s.size()) return {2, true, false};  // keypad modes
  if (b == 0x07) return {1, true, false};
  return {1, false, false};
}

}  // namespace

FloorScreen FromModel(const Screen& screen) {
  FloorScreen out;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.cell(r, c);
      out.at(r, c) = FloorCell{Cp437ToUnicode(cell.ch), cell.color.fg & 15, cell.color.bg & 7, cell.color.blink};
    }
  out.cursorRow = screen.cursorRow();
  // The model's column may lie past the last one; the floor's target must be a real cell.
  out.cursorColumn = std::min(screen.cursorColumn(), kCols);
  out.cursorVisible = screen.cursorShape() != CursorShape::Hidden;
  return out;
}

// The parser's state lives in members, so a sequence or character may be split between two calls.
void TerminalState::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    switch (parse_) {
      case Parse::Escape:
        parse_ = b == '[' ? Parse::Csi : Parse::Text;
        parameters_.clear();
        continue;
      case Parse::Csi:
        if (b >= 0x40 && b <= 0x7e) {
          Sequence(static_cast<char>(b), parameters_);
          parse_ = Parse::Text;
        } else {
          parameters_ += static_cast<char>(b);
        }
        continue;
      case Parse::Text: break;
    }
    // E2 96 91 starts with 2 and two bytes to go, then becomes 0x96 and 0x2591, which is put down
    // as one character.
    if (utf8Left_ > 0 && (b & 0xC0) == 0x80) {
      utf8_ = (utf8_ << 6) | (b & 0x3F);
      if (--utf8Left_ == 0) Put(utf8_);
      continue;
    }
    // A character cut short is dropped, and this byte is read afresh.
    utf8Left_ = 0;
    if (b == 0x1b) parse_ = Parse::Escape;
    else if (b == '\r') column_ = 1, columnKnown_ = true;
    else if (b == '\n') ++row_, columnKnown_ = false;  // the column depends on output processing
    else if (b == '\b') column_ = std::max(column_ - 1, 1);
    else if (b >= 0x20 && b < 0x7f) Put(b);
    else if (b >= 0xC0) {
      utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
      utf8_ = b & (0x3F >> utf8Left_);
    }
  }
}

FloorCell TerminalState::Blank() const {
  if (pen_ >= 256) return FloorCell{};
  return FloorCell{U' ', FgOf(pen_), BgOf(pen_), BlinkOf(pen_)};
}

void TerminalState::Put(char32_t ch) {
  // Outside the grid nothing is stored, but the cursor still advances.
  if (row_ >= 1 && row_ <= kRows && column_ >= 1 && column_ <= kCols) {
    FloorCell cell = Blank();
    cell.ch = ch;
    picture_.at(row_, column_) = cell;
  }
  // Whether the cursor wraps here depends on the terminal, so the column is unknown until a
  // carriage return or an H sets it.
  if (column_ >= kCols) columnKnown_ = false;
  else ++column_;
}

void TerminalState::Sequence(char final, const std::string& parameters) {
  std::vector<int> n(1, 0);
  bool plain = true;
  for (char c : parameters) {
    if (c == ';') n.push_back(0);
    else if (c >= '0' && c <= '9') n.back() = n.back() * 10 + (c - '0');
    else plain = false;
  }
  if (!plain) return;  // private modes, cursor shape
  const int count = std::max(n[0], 1);
  switch (final) {
    case 'H':
      row_ = std::max(n[0], 1);
      column_ = n.size() > 1 ? std::max(n[1], 1) : 1;
      rowKnown_ = columnKnown_ = true;
      break;
    case 'J':
      for (FloorCell& cell : picture_.cells) cell = Blank();
      break;
    case 'K':
    case 'X': {
      if (row_ < 1 || row_ > kRows) break;
      int from = column_, to = final == 'X' ? column_ + count - 1 : kCols;
      if (final == 'K' && n[0] == 1) from = 1, to = column_;
      if (final == 'K' && n[0] == 2) from = 1;
      for (int c = std::max(from, 1); c <= std::min(to, kCols); ++c) picture_.at(row_, c) = Blank();
      break;
    }
    case 'A': row_ -= count; break;
    case 'B': row_ += count; break;
    case 'C': column_ += count; break;
    case 'D': column_ -= count; break;
    case 'm': {
      int fg = pen_ < 256 ? FgOf(pen_) : pen_ == kReset ? -1 : -2;
      int bg = pen_ < 256 ? BgOf(pen_) : pen_ == kReset ? -1 : -2;
      bool blink = pen_ < 256 && BlinkOf(pen_);
      for (int code : n) {
        static constexpr int kProgram[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // its own inverse
        if (code == 0) fg = bg = -1, blink = false, bold_ = false;
        else if (code == 22) bold_ = false;
        else if (code == 5) blink = true;
        else if (code == 25) blink = false;
        else if (code >= 30 && code <= 37) fg = kProgram[code - 30];
        else if (code >= 90 && code <= 97) fg = 8 + kProgram[code - 90], bold_ = true;
        else if (code >= 40 && code <= 47) bg = kProgram[code - 40];
      }
      if (fg == -1 && bg == -1 && !blink) pen_ = kReset;
      else if (fg < 0 || bg < 0) pen_ = kUnknown;
      else pen_ = PenOf(fg, bg, blink);
      break;
    }
    default: break;
  }
}

FloorResult FrameFloor(std::string_view frame, const FloorScreen& before, const FloorScreen& after,
                       const TerminalState& start) {
  FloorResult result;
  result.bytes = frame.size();
  bool repaint = false;
  std::size_t clearEnd = 0;
  for (std::size_t i = 0; i < frame.size();) {
    const Piece piece = PieceAt(frame, i);
    if (piece.fixed) result.fixed += piece.length;
    i += piece.length;
    if (piece.clears) repaint = true, clearEnd = i;
  }
  Spot spot{start.rowKnown(), start.columnKnown(), start.row(), start.column()};
  Costs costs;
  costs.fill(kNever);
  if (repaint) {
    // Everything up to the clear is fixed (the colours reset before it too); the cursor's
    // place is not known to a renderer that repaints.
    std::size_t moves = 0;
    for (std::size_t i = 0; i < clearEnd;) {
      const Piece piece = PieceAt(frame, i);
      if (!piece.fixed) moves += piece.length;
      i += piece.length;
    }
    result.fixed += moves;
    costs[TerminalState::kReset] = 0;
    spot = Spot{};
  } else {
    costs[static_cast<std::size_t>(start.pen())] = 0;
  }

  const Floor floor(after);
  // The runs of changed cells, each cut where it goes from blanks an erase could leave to
  // other cells or another background.
  struct Run {
    int row, from, to;
    bool erasable;
  };
  std::vector<Run> runs;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kCols; ++column) {
      if (!repaint && floor.Alike(before.at(row, column), after.at(row, column), row, column)) continue;
      int end = column;
      while (end <= kCols && (repaint || !floor.Alike(before.at(row, end), after.at(row, end), row, end))) ++end;
      const auto kind = [&](int c) { return floor.Erasable(row, c) ? after.at(row, c).bg : -1; };
      for (int from = column; from < end;) {
        int to = from + 1;
        while (to < end && kind(to) == kind(from)) ++to;
        runs.push_back(Run{row, from, to, kind(from) >= 0});
        from = to;
      }
      ++result.runs;
      column = end;
    }
  }

  // The cheapest way through the runs in order: each run is written, or, counting erases,
  // erased (CSI n X) when it is blanks, or erased with the rest of its row (CSI K), which
  // takes the row's later runs with it. Each way leaves the cursor elsewhere, so each stage
  // collects what the ways into it cost, from where they left the cursor.
  struct Way {
    Costs costs;
    Spot spot;
  };
  const auto cheapest = [&](bool erase) {
    std::vector<std::vector<Way>> into(runs.size() + 1);
    into[0].push_back(Way{costs, spot});
    const auto reach = [&](std::size_t stage, int row, int column) {
      Costs best;
      best.fill(kNever);
      for (const Way& way : into[stage]) {
        const Costs c = Floor::Reach(way.costs, way.spot, row, column, floor);
        for (std::size_t p = 0; p < best.size(); ++p) best[p] = std::min(best[p], c[p]);
      }
      return best;
    };
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const Run& run = runs[k];
      const Costs at = reach(k, run.row, run.from);
      into[k + 1].push_back(
          Way{floor.WriteCells(at, run.row, run.from, run.to), Spot{true, run.to <= kCols, run.row, run.to}});
      if (!erase || !run.erasable) continue;
      const Spot stays{true, true, run.row, run.from};
      into[k + 1].push_back(Way{floor.Erase(at, run.row, run.from, CountedLength(run.to - run.from)), stays});
      if (floor.RestErasable(run.row, run.from)) {
        std::size_t next = k + 1;
        while (next < runs.size() && runs[next].row == run.row) ++next;
        into[next].push_back(Way{floor.Erase(at, run.row, run.from, 3), stays});
      }
    }
    const Costs end = reach(runs.size(), after.cursorRow, after.cursorColumn);
    return result.fixed + static_cast<std::size_t>(*std::min_element(end.begin(), end.end()));
  };
  result.floor = cheapest(false);
  result.floorWithErase = cheapest(true);
  return result;
}

}  // namespace quorvale::bench
