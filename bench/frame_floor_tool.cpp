// The floor of one frame that a real terminal received (bench/terminal_frame_bytes.sh runs
// it for every key):
//
//   quorvale_frame_floor PRIOR FRAME BEFORE AFTER CURSOR
//
// PRIOR holds the bytes the terminal received before the frame, FRAME the frame's; BEFORE and
// AFTER the screen before and after, one cell a line as "row column fg bg attributes glyph"
// (SGR colour numbers, d for the default; 5 among the attributes for blink); CURSOR is
// "x,y,visible" as tmux reports the cursor after the frame (x and y from 0). Prints the frame's
// bytes, its floor and their ratio, and the floor and ratio where blanks may be erased.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "frame_floor.h"

namespace {

using quorvale::kCols;
using quorvale::kRows;
using quorvale::bench::FloorCell;
using quorvale::bench::FloorScreen;

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

char32_t Decode(const std::string& utf8) {
  if (utf8.empty()) return U' ';
  const auto b = static_cast<unsigned char>(utf8[0]);
  const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  char32_t ch = length == 1 ? char32_t{b} : char32_t{b} & (0x7Fu >> length);
  for (std::size_t i = 1; i < static_cast<std::size_t>(length) && i < utf8.size(); ++i)
    ch = (ch << 6) | (char32_t{static_cast<unsigned char>(utf8[i])} & 0x3Fu);
  return ch;
}

// An SGR colour number as the program's colour (30-37, 90-97 or 40-47), -1 for the default
// or anything else.
int Color(const std::string& code) {
  static constexpr int kProgram[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int n = 0;
  try {
    n = std::stoi(code);
  } catch (...) {
    return -1;
  }
  if (n >= 30 && n <= 37) return kProgram[n - 30];
  if (n >= 90 && n <= 97) return 8 + kProgram[n - 90];
  if (n >= 40 && n <= 47) return kProgram[n - 40];
  return -1;
}

bool ReadScreen(const char* path, FloorScreen& screen) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::string field[5];
    std::size_t at = 0;
    for (std::string& f : field) {
      const std::size_t space = line.find(' ', at);
      if (space == std::string::npos) return false;
      f = line.substr(at, space - at);
      at = space + 1;
    }
    const int row = std::stoi(field[0]), column = std::stoi(field[1]);
    if (row < 1 || row > kRows || column < 1 || column > kCols) continue;
    screen.at(row, column) =
        FloorCell{Decode(line.substr(at)), Color(field[2]), Color(field[3]), field[4].find('5') != std::string::npos};
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: " << argv[0] << " PRIOR FRAME BEFORE AFTER x,y,visible\n";
    return 2;
  }
  FloorScreen before, after;
  if (!ReadScreen(argv[3], before) || !ReadScreen(argv[4], after)) {
    std::cerr << argv[0] << ": cannot read the screens\n";
    return 2;
  }
  int x = 0, y = 0, visible = 0;
  if (std::sscanf(argv[5], "%d,%d,%d", &x, &y, &visible) != 3) {
    std::cerr << argv[0] << ": the cursor is x,y,visible\n";
    return 2;
  }
  after.cursorRow = y + 1;
  after.cursorColumn = x + 1;
  after.cursorVisible = visible != 0;
  quorvale::bench::TerminalState state;
  state.Feed(ReadAll(argv[1]));
  const auto floor = quorvale::bench::FrameFloor(ReadAll(argv[2]), before, after, state);
  std::printf("%zu %zu %.3f %zu %.3f\n", floor.bytes, floor.floor, floor.ratio(), floor.floorWithErase,
              floor.ratioWithErase());
  return 0;
}
