// The floor of a frame: the fewest bytes an ideal renderer could send to take the terminal from
// one screen to the next with the same exact means (absolute and relative cursor moves,
// carriage return, line feeds before one, backspace, rewriting unchanged cells, the shortest
// colour change, the glyphs' UTF-8), found by trying every choice of colour and of crossing
// each gap between runs of changed cells; and the same with erasing (CSI n X, CSI K) as a
// further way to blank a run. What is not about cells (modes, cursor shape, bells,
// synchronized output, the clear before a repaint) counts as the frame sends it.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace quorvale::bench {

// One cell as a terminal shows it: colours in the program's numbers (foreground 0-15,
// background 0-7), -1 for the terminal's default.
struct FloorCell {
  char32_t ch = U' ';
  int fg = -1;
  int bg = -1;
  bool blink = false;
  friend bool operator==(const FloorCell&, const FloorCell&) = default;
};

struct FloorScreen {
  std::array<FloorCell, kRows * kCols> cells{};
  int cursorRow = 1, cursorColumn = 1;  // where the cursor is drawn (column 80 for the pending one)
  bool cursorVisible = false;

  FloorCell& at(int row, int column) { return cells[static_cast<std::size_t>((row - 1) * kCols + column - 1)]; }
  const FloorCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * kCols + column - 1)];
  }
};

FloorScreen FromModel(const Screen& screen);

// The terminal's cells, cursor and colour as the bytes so far leave them, for where a frame
// starts (an 80 x 25 terminal with autowrap off).
class TerminalState {
 public:
  void Feed(std::string_view bytes);

  const FloorScreen& picture() const { return picture_; }

  int pen() const { return pen_; }  // a colour index, or kReset / kUnknown below
  bool rowKnown() const { return rowKnown_; }
  bool columnKnown() const { return columnKnown_; }
  int row() const { return row_; }
  int column() const { return column_; }

  static constexpr int kReset = 256;    // after SGR 0
  static constexpr int kUnknown = 257;  // before any

 private:
  void Sequence(char final, const std::string& parameters);
  void Put(char32_t ch);
  FloorCell Blank() const;

  FloorScreen picture_;
  int pen_ = kUnknown;
  bool bold_ = false;
  bool rowKnown_ = false, columnKnown_ = false;
  int row_ = 1, column_ = 1;
  enum class Parse { Text, Escape, Csi } parse_ = Parse::Text;
  std::string parameters_;
  int utf8Left_ = 0;
  char32_t utf8_ = 0;
};

struct FloorResult {
  std::size_t bytes = 0;  // the frame as sent
  std::size_t fixed = 0;  // the part of it that is not about cells or the cursor's place
  std::size_t floor = 0;  // fixed, and the least the cells and the cursor's place can cost
  // The same where blanks may also be erased (erase in line, erase characters), which fills
  // them with the background set in every terminal here but GNU screen.
  std::size_t floorWithErase = 0;
  std::size_t runs = 0;  // runs of changed cells
  double ratio() const { return floor ? static_cast<double>(bytes) / static_cast<double>(floor) : 1.0; }
  double ratioWithErase() const {
    return floorWithErase ? static_cast<double>(bytes) / static_cast<double>(floorWithErase) : 1.0;
  }
};

// `before` is what the terminal showed, `after` what the frame must leave; `start` the state
// the bytes before the frame left. A frame that clears the screen paints every cell.
FloorResult FrameFloor(std::string_view frame, const FloorScreen& before, const FloorScreen& after,
                       const TerminalState& start);

}  // namespace quorvale::bench
