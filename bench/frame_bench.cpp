// What the terminal receives for each screen change: the start screen, every lettered menu
// transition, typing in a form field, a paste, and the echo viewer's pages. Each figure is one
// reply of a whole program run on a script; the time is that reply's alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scripted_run.h"

namespace quorvale::bench {
namespace {

void Report(benchmark::State& state, const Reply& r) {
  state.counters["bytes"] = static_cast<double>(r.bytes);
  state.counters["writes"] = static_cast<double>(r.writes);
  state.counters["cells"] = static_cast<double>(r.cellsChanged);
  state.counters["bytes_per_cell"] = r.bytesPerCell();
  state.counters["floor"] = static_cast<double>(r.floor);
  state.counters["floor_ratio"] = r.floorRatio;
  state.counters["erase_floor"] = static_cast<double>(r.floorWithErase);
  state.counters["erase_floor_ratio"] = r.floorWithEraseRatio;
  // Waits for input made while the program had nothing to do: 1 when it simply sleeps.
  state.counters["idle_sleeps"] = static_cast<double>(r.sleeps);
  state.counters["idle_timed_waits"] = static_cast<double>(r.timedWaits);
}

constexpr int kStartup = -1;

// Measures the reply to piece `index` of the script (kStartup: the start screen).
void MeasureReply(benchmark::State& state, const std::vector<std::string>& script, int index, bool mustChange) {
  Reply last;
  for (auto _ : state) {
    ScriptRun run = RunScript(script);
    if (index != kStartup && static_cast<std::size_t>(index) >= run.replies.size()) {
      state.SkipWithError("the program ended before that key");
      break;
    }
    last = index == kStartup ? run.startup : run.replies[static_cast<std::size_t>(index)];
    if (mustChange && last.cellsChanged == 0) {
      state.SkipWithError("nothing changed on the screen: that part of the program is not there yet");
      break;
    }
    state.SetIterationTime(last.seconds);
  }
  if (last.cellsChanged == 0 && mustChange) return;
  // The same run once more for the floor, outside the timed part.
  const ScriptRun measured = RunScript(script, true);
  const Reply& again = index == kStartup ? measured.startup : measured.replies[static_cast<std::size_t>(index)];
  last.floor = again.floor;
  last.floorRatio = again.floorRatio;
  last.floorWithErase = again.floorWithErase;
  last.floorWithEraseRatio = again.floorWithEraseRatio;
  Report(state, last);
}

using namespace keys;

// Through every lettered transition of the menus, then a key the menus do not use.
const std::vector<std::string> kMenuScript = {
    kDown,   // 0  A: Begin -> Exit item
    kUp,     // 1  B: Exit item -> Begin
    kRight,  // 2  C: Begin -> View Echo List
    kDown,   // 3  F: View -> Print
    kDown,   // 4  F: Print -> Output
    kUp,     // 5  F: Output -> Print
    kUp,     // 6  D: Print -> View
    kLeft,   // 7  Redraw: View -> Begin
    kLeft,   // 8  E: Begin -> Exit on the menu bar
    kLeft,   // 9  C: Exit -> View Echo List
    kRight,  // 10 E: View -> Exit
    kRight,  // 11 B: Exit -> Begin
    "x",     // 12 beep
};

// A pasted burst: 255 characters, the longest line a field holds.
std::string Paste() {
  const std::string text = "Sysop of The Lighthouse BBS, 14400 baud, running since 1989; ";
  std::string out;
  while (out.size() < 255) out += text;
  out.resize(255);
  return out;
}

const std::vector<std::string> kFormScript = {
    kEnter,   // 0 the form opens on its first field
    "a",      // 1 the first character of a field
    "b",      // 2 a typed character
    kEnter,   // 3 the field ends: its answer is shown, the next bar drawn
    Paste(),  // 4 255 characters at once
    kEnter,   // 5
};

const std::vector<std::string> kEchoScript = {
    kRight,  // 0 C: onto View Echo List
    kEnter,  // 1 page 1
    "x",     // 2 page 2
    "x",     // 3 page 3
    "x",     // 4 back to the start screen
};

#define QUORVALE_FRAME(name, script, index, mustChange) \
  BENCHMARK_CAPTURE(MeasureReply, name, script, index, mustChange)->UseManualTime()->MinTime(0.05)

QUORVALE_FRAME(start_screen, std::vector<std::string>{}, kStartup, true);
QUORVALE_FRAME(menu_A_begin_to_exit_item, kMenuScript, 0, true);
QUORVALE_FRAME(menu_B_exit_item_to_begin, kMenuScript, 1, true);
QUORVALE_FRAME(menu_C_begin_to_echos, kMenuScript, 2, true);
QUORVALE_FRAME(menu_F_view_to_print, kMenuScript, 3, true);
QUORVALE_FRAME(menu_F_print_to_output, kMenuScript, 4, true);
QUORVALE_FRAME(menu_F_output_to_print, kMenuScript, 5, true);
QUORVALE_FRAME(menu_D_print_to_view, kMenuScript, 6, true);
QUORVALE_FRAME(menu_redraw_echos_to_begin, kMenuScript, 7, true);
QUORVALE_FRAME(menu_E_begin_to_exit_title, kMenuScript, 8, true);
QUORVALE_FRAME(menu_C_exit_title_to_echos, kMenuScript, 9, true);
QUORVALE_FRAME(menu_E_echos_to_exit_title, kMenuScript, 10, true);
QUORVALE_FRAME(menu_B_exit_title_to_begin, kMenuScript, 11, true);
QUORVALE_FRAME(menu_beep, kMenuScript, 12, false);
QUORVALE_FRAME(form_open, kFormScript, 0, true);
QUORVALE_FRAME(form_first_character, kFormScript, 1, true);
QUORVALE_FRAME(form_typed_character, kFormScript, 2, true);
QUORVALE_FRAME(form_field_end, kFormScript, 3, true);
QUORVALE_FRAME(form_paste_255, kFormScript, 4, true);
QUORVALE_FRAME(echo_page_1, kEchoScript, 1, true);
QUORVALE_FRAME(echo_page_2, kEchoScript, 2, true);
QUORVALE_FRAME(echo_page_3, kEchoScript, 3, true);
QUORVALE_FRAME(echo_back_to_start, kEchoScript, 4, true);

}  // namespace
}  // namespace quorvale::bench
