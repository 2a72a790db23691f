// What the real-terminal tests share: the program started in tmux in a fresh directory, the
// pane's screen in fixture form, waits for a whole expected screen, the same keys run through
// the in-process model for comparison, and the CPU time the program has used.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

namespace quorvale::testing {

// A screen in fixture form without the foreground of its blank cells ('.' there): a space
// shows its background only, except under a visible cursor, which terminals draw in the
// cell's foreground, and beside a glyph, which some terminals let reach a pixel into it.
// `cursorRow` and `cursorColumn` (from 1, 0 for none) name the cursor's cell.
inline std::string WithoutBlankForegrounds(const std::string& fixture, int cursorRow = 0, int cursorColumn = 0) {
  std::istringstream in(fixture);
  std::vector<std::vector<bool>> blank;  // per text row, per cell
  std::string line, part, out;
  int row = 0;
  while (std::getline(in, line)) {
    if (line == "text" || line == "foreground" || line == "background") {
      part = line;
      row = 0;
    } else if (part == "text") {
      std::vector<bool>& cells = blank.emplace_back();
      for (std::size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
        cells.push_back(line[i] == ' ');
        i += b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
      }
      ++row;
    } else if (part == "foreground") {
      ++row;
      const std::vector<bool> none;
      const std::vector<bool>& cells =
          row <= static_cast<int>(blank.size()) ? blank[static_cast<std::size_t>(row - 1)] : none;
      for (std::size_t c = 0; c < line.size() && c < cells.size(); ++c) {
        const bool underCursor = row == cursorRow && static_cast<int>(c) + 1 == cursorColumn;
        const bool besideGlyph = (c > 0 && !cells[c - 1]) || (c + 1 < cells.size() && !cells[c + 1]);
        if (cells[c] && !underCursor && !besideGlyph) line[c] = '.';
      }
    }
    out += line;
    out += '\n';
  }
  return out;
}

// The cell under the pane's cursor while the cursor shows (row, column from 1), else {0, 0}.
inline std::pair<int, int> VisibleCursorCell(const TmuxSession& tmux) {
  std::istringstream in(tmux.Format("#{cursor_flag} #{cursor_x} #{cursor_y}"));
  int shown = 0, x = -1, y = -1;
  in >> shown >> x >> y;
  if (shown != 1 || x < 0 || y < 0) return {0, 0};
  return {y + 1, x + 1};
}

// The pane's screen in fixture form, blank cells' foregrounds left out as above.
inline std::string ShownScreen(const TmuxSession& tmux, std::pair<int, int> cursor = {0, 0}, int rows = 25,
                               int columns = 80) {
  return WithoutBlankForegrounds(CellsToFixtureText(ParseCapture(tmux.Capture(true), columns), rows, columns),
                                 cursor.first, cursor.second);
}

// `length` cells of the pane's row `row` from column `column` (both from 1), as text.
inline std::string ShownText(const TmuxSession& tmux, int row, int column, int length) {
  const auto cells = ParseCapture(tmux.Capture(true));
  std::string out;
  if (row < 1 || row > static_cast<int>(cells.size())) return out;
  const auto& cellsOfRow = cells[static_cast<std::size_t>(row - 1)];
  for (int c = column; c < column + length && c <= static_cast<int>(cellsOfRow.size()); ++c)
    out += cellsOfRow[static_cast<std::size_t>(c - 1)].glyph;
  return out;
}

// The rows where two screens in fixture form differ, named by part (text, foreground,
// background) and row, the first few of them.
inline std::string ScreenDifferences(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string el, al, part;
  int row = 0, shown = 0;
  std::ostringstream out;
  while (std::getline(e, el) && std::getline(a, al) && shown < 6) {
    if (el == "text" || el == "foreground" || el == "background") {
      part = el;
      row = 0;
      continue;
    }
    ++row;
    if (el != al) {
      out << part << " row " << row << "\n  expected: " << el << "\n  shown:    " << al << "\n";
      ++shown;
    }
  }
  return out.str();
}

// Waits until the pane shows `expected` (in fixture form); reports where it differs when it
// never does. Comparing whole screens, not a text on them, also waits out a frame in flight.
inline bool ExpectShown(const TmuxSession& tmux, const std::string& expected, const std::string& what, int rows = 25,
                        int columns = 80) {
  std::string shown, wanted;
  const bool same = TmuxSession::WaitUntil([&] {
    const std::pair<int, int> cursor = VisibleCursorCell(tmux);
    wanted = WithoutBlankForegrounds(expected, cursor.first, cursor.second);
    return (shown = ShownScreen(tmux, cursor, rows, columns)) == wanted;
  });
  if (!same) ADD_FAILURE() << "the terminal does not show " << what << ":\n" << ScreenDifferences(wanted, shown);
  return same;
}

inline bool ExpectShownFixture(const TmuxSession& tmux, const std::string& fixture) {
  const std::string expected = ReadFileBytes(FixturePath(fixture));
  if (expected.empty()) {
    ADD_FAILURE() << "fixture " << fixture << " is missing";
    return false;
  }
  return ExpectShown(tmux, expected, fixture);
}

// Waits until the tmux format (for example "#{cursor_x} #{cursor_y}") reads `expected`; the
// cursor is placed at the end of a frame, a moment after its cells may already show.
inline void ExpectFormat(const TmuxSession& tmux, const std::string& format, const std::string& expected,
                         const std::string& what) {
  std::string value;
  if (!TmuxSession::WaitUntil([&] { return (value = tmux.Format(format)) == expected; }, std::chrono::seconds(2)))
    ADD_FAILURE() << what << ": " << format << " is \"" << value << "\", not \"" << expected << "\"";
}

// The model's screen after the same keys, run in-process until they run out.
inline std::string ModelScreenAfter(std::initializer_list<Keystroke> keys) {
  ProgramHarness h;
  h.Keys(keys);
  h.Run();
  return ScreenToFixtureText(h.screen());
}

// The program (the built one unless `binary` names another) in a pane of its own, in a fresh
// working directory.
struct ProgramInTmux {
  explicit ProgramInTmux(const std::string& input = "", const std::string& binary = QUORVALE_BINARY)
      : tmux(ProgramCommand(dir.path(), input, binary), dir.path()) {}

  // Waits for the start screen, drawn whole.
  bool StartScreenShown() const { return ExpectShownFixture(tmux, "start_screen.txt"); }

  ScopedWorkDir dir;  // first, so that the pane is gone before the directory is removed
  TmuxSession tmux;
};

// Clock ticks of processor time (user and system) that the process has used; -1 when it
// cannot be read.
inline long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // pid (comm) state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
  const auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  for (int i = 0; i < 11; ++i) rest >> field;
  long utime = -1, stime = -1;
  rest >> utime >> stime;
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

}  // namespace quorvale::testing
