// Runs the whole program on a script of input pieces and measures what it writes in reply to
// each piece: bytes, write() calls, screen cells changed, and the time it took.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace quorvale::bench {

struct Reply {
  std::size_t bytes = 0;
  std::size_t writes = 0;
  std::size_t cellsChanged = 0;
  std::size_t sleeps = 0;      // waits for input without a time limit
  std::size_t timedWaits = 0;  // short timed waits (a program spinning while idle)
  double seconds = 0;
  // The least these cells could cost (see frame_floor.h), and how far the bytes are above it.
  std::size_t floor = 0;
  double floorRatio = 0;
  // The same where blanks may also be erased.
  std::size_t floorWithErase = 0;
  double floorWithEraseRatio = 0;

  double bytesPerCell() const {
    return cellsChanged ? static_cast<double>(bytes) / static_cast<double>(cellsChanged) : 0;
  }
};

struct ScriptRun {
  // From the program's construction until it waits for the first piece; its cells are all 2000,
  // since the first frame paints every one.
  Reply startup;
  std::vector<Reply> replies;       // replies[i]: from piece i until the program waits for the next one
  double secondsToFirstWrite = -1;  // -1 when nothing was written at all
};

// With floors, each reply's floor is worked out too (after the run; it takes a while).
ScriptRun RunScript(const std::vector<std::string>& pieces, bool floors = false);

// Keys as a terminal sends them.
namespace keys {
inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kRight = "\x1b[C";
inline const std::string kLeft = "\x1b[D";
inline const std::string kEnter = "\r";
}  // namespace keys

}  // namespace quorvale::bench
