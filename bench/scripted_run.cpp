/*
 * Feeds a script to the program through an in-memory terminal and records the counters, the screen
 * and the clock each time the program asks for a new piece, and once more when the script runs
 * out. After the run, each reply is the difference of two neighbouring records. Floors are worked
 * out then too, outside the measured times.
 */
#include "scripted_run.h"

#include <chrono>

#include "app/program.h"
#include "console/screen.h"
#include "frame_floor.h"
#include "idle_devices.h"
#include "scripted_terminal.h"

namespace quorvale::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Where the program stood when it asked for the next piece.
struct Checkpoint {
  std::size_t bytes, writes, sleeps, timedWaits;
  Screen screen;
  Clock::time_point reached;  // when the program asked
  Clock::time_point resumed;  // when it got the piece (after this record was taken)
};

// Compares only the two end states: a cell changed and changed back in between is not counted.
std::size_t CellsChanged(const Screen& before, const Screen& after) {
  std::size_t n = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      if (!(before.cell(r, c) == after.cell(r, c))) ++n;
  return n;
}

Reply Between(const Checkpoint& from, const Checkpoint& to, const std::string* written) {
  Reply r;
  r.bytes = to.bytes - from.bytes;
  r.writes = to.writes - from.writes;
  r.sleeps = to.sleeps - from.sleeps;
  r.timedWaits = to.timedWaits - from.timedWaits;
  r.cellsChanged = CellsChanged(from.screen, to.screen);
  // Counts from resumed, not reached, so that copying the screen into the record is charged to no
  // reply.
  r.seconds = std::chrono::duration<double>(to.reached - from.resumed).count();
  if (!written) return r;
  TerminalState state;
  // Replays all output before this reply, so that the floor starts from the picture the terminal
  // showed then.
  state.Feed(std::string_view(*written).substr(0, from.bytes));
  const FloorResult floor =
      FrameFloor(std::string_view(*written).substr(from.bytes, r.bytes), state.picture(), FromModel(to.screen), state);
  r.floor = floor.floor;
  r.floorRatio = floor.ratio();
  r.floorWithErase = floor.floorWithErase;
  r.floorWithEraseRatio = floor.ratioWithErase();
  return r;
}

}  // namespace

ScriptRun RunScript(const std::vector<std::string>& pieces, bool floors) {
  ScriptedTerminal terminal(pieces);
  // Has to come before the first write, because byte counts serve later as offsets into the kept
  // text.
  if (floors) terminal.KeepWritten();
  DiscardingFileSystem files;
  DiscardingPrinter printer;
  std::vector<Checkpoint> checkpoints;
  // One record for the start, one for each piece and one for the script's end.
  checkpoints.reserve(pieces.size() + 2);

  const Clock::time_point start = Clock::now();
  checkpoints.push_back({0, 0, 0, 0, Screen(), start, start});
  Program program(terminal, files, printer);
  terminal.SetCheckpoint([&] {
    Clock::time_point reached = Clock::now();
    checkpoints.push_back({terminal.bytesWritten(),
                           terminal.writeCalls(),
                           terminal.sleeps(),
                           terminal.timedWaits(),
                           program.console().screen(),
                           reached,
                           {}});
    checkpoints.back().resumed = Clock::now();
  });
  program.Run();

  const std::string* written = floors ? &terminal.written() : nullptr;
  ScriptRun run;
  if (terminal.writeCalls() > 0)
    run.secondsToFirstWrite = std::chrono::duration<double>(terminal.firstWrite() - start).count();
  if (checkpoints.size() >= 2) {
    run.startup = Between(checkpoints[0], checkpoints[1], written);
    // The first frame replaces whatever the terminal showed before, so every cell is new.
    run.startup.cellsChanged = static_cast<std::size_t>(kRows) * kCols;
  }
  // Two pieces give records 0 to 3: from 0 to 1 is the startup, 1 to 2 and 2 to 3 are the replies.
  for (std::size_t i = 1; i + 1 < checkpoints.size(); ++i)
    run.replies.push_back(Between(checkpoints[i], checkpoints[i + 1], written));
  return run;
}

}  // namespace quorvale::bench
