// The screen model's invariants, as the soak checks them whenever the program waits for input
// and once a run has ended.
#pragma once
#include <string>
#include <vector>

#include "console/screen.h"

namespace quorvale::testing {

enum class SoakMoment {
  LineEntry,  // line entry waits for a key (the cursor is shown)
  OtherWait,  // a menu, a page, the closing question or a pause waits
  RunEnded,   // the program has returned its exit status
};

// Whether the screen shows the end of a run waiting for its last key ("Hit any key to return
// to system" with the cursor behind it). Only then may text stand on row 25 over the
// function-key line or its blanks.
bool WaitsForLastKey(const Screen& screen);

// What breaks the invariants now, one line each; empty when all hold:
// - always: the cursor on rows 1..25 and columns 1..80 or the pending column 81; the current
//   colour within foreground 0..31 and background 0..15; every cell's colour within
//   foreground 0..15 and background 0..7;
// - line entry: the cursor on a cell of the text window (rows 1..24, columns 1..80), never
//   at the pending column;
// - every wait but the last key's: the cursor above row 25; row 25 holds the ten slots of the
//   function-key line while it is on and blanks while it is off, all in one colour;
// - the end of a run: the cursor hidden and the function-key line off.
std::vector<std::string> ScreenFaults(const Screen& screen, SoakMoment moment);

}  // namespace quorvale::testing
