// The renderer on its own: what a whole 80x25 frame costs, and a change of 18 cells in one row
// (the menu's highlight moving onto an item of the Echos pull-down). Each figure is one frame;
// the time is that frame's alone.
#include <benchmark/benchmark.h>

#include <string_view>

#include "app/error_trap.h"
#include "app/menu_screens.h"
#include "console/console.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "scripted_terminal.h"

namespace quorvale::bench {
namespace {

void Report(benchmark::State& state, const ScriptedTerminal& terminal, std::size_t bytesBefore,
            std::size_t writesBefore, std::size_t cells) {
  const double frames = static_cast<double>(state.iterations());
  const double bytes = static_cast<double>(terminal.bytesWritten() - bytesBefore) / frames;
  state.counters["bytes"] = bytes;
  state.counters["writes"] = static_cast<double>(terminal.writeCalls() - writesBefore) / frames;
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["bytes_per_cell"] = bytes / static_cast<double>(cells);
}

void DrawStartScreen(Console& console) {
  console.ClearScreen();
  ErrorTrap(console).Run(StartScreen(console));
}

// Every cell of the start screen, as after a resize or a resume.
void FullFrameStartScreen(benchmark::State& state) {
  ScriptedTerminal terminal({});
  Console console(terminal);
  DrawStartScreen(console);
  // A renderer of its own on the same terminal: the console has shown nothing yet.
  Renderer renderer(terminal);
  renderer.Frame(console.screen());
  const std::size_t bytes = terminal.bytesWritten(), writes = terminal.writeCalls();
  for (auto _ : state) {
    renderer.Invalidate();
    renderer.Frame(console.screen());
  }
  Report(state, terminal, bytes, writes, kRows * kCols);
}
BENCHMARK(FullFrameStartScreen);

// The most a frame can cost: every cell a glyph of three UTF-8 bytes in a colour unlike its
// neighbour's, so each one needs its own colour sequence.
void FullFrameEveryCellRecoloured(benchmark::State& state) {
  ScriptedTerminal terminal({});
  Screen screen;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kCols; ++column) {
      const int n = row * kCols + column;
      screen.SetColor(n % 16 + ((n / 16) % 2) * 16, (n / 3) % 8);
      screen.SetCursor(row, column);
      screen.PutGlyph(0xB1);  // ▒
    }
  }
  screen.SetCursor(1, 1);
  Renderer renderer(terminal);
  renderer.Frame(screen);
  const std::size_t bytes = terminal.bytesWritten(), writes = terminal.writeCalls();
  for (auto _ : state) {
    renderer.Invalidate();
    renderer.Frame(screen);
  }
  Report(state, terminal, bytes, writes, kRows * kCols);
}
BENCHMARK(FullFrameEveryCellRecoloured);

// The highlight going onto " Print Echo List  " and back, one row at a time: each frame
// changes the colour of the 18 cells of that row only.
void EighteenCellsInOneRow(benchmark::State& state) {
  ScriptedTerminal terminal({});
  Console console(terminal);
  DrawStartScreen(console);
  ErrorTrap(console).Run(RedrawPullDown(console, MenuState::ViewItem));
  console.Show();
  constexpr std::string_view kItem = " Print Echo List  ";
  auto drawItem = [&](bool highlighted) {
    if (highlighted) console.SetColor(1, 7);
    else console.SetColor(3, 0);
    console.Locate(5, 36);
    console.PutLine(kItem);
  };
  const std::size_t bytes = terminal.bytesWritten(), writes = terminal.writeCalls();
  bool highlighted = false;
  for (auto _ : state) {
    highlighted = !highlighted;
    drawItem(highlighted);
    console.Show();
  }
  Report(state, terminal, bytes, writes, kItem.size());
}
BENCHMARK(EighteenCellsInOneRow);

}  // namespace
}  // namespace quorvale::bench
