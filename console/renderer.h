// Shows the screen model on a terminal: each frame writes, in one write(), only what differs
// from what the terminal shows now.
#pragma once
#include <array>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"

namespace quorvale {

class Renderer {
 public:
  explicit Renderer(Terminal& terminal);

  // Writes what changed since the last frame (cells, bells, cursor place and shape).
  void Frame(const Screen& screen);
  // Forgets what the terminal shows, so that the next frame repaints everything.
  void Invalidate();

  // Bytes and write() calls so far, for measurement.
  std::size_t bytesWritten() const { return bytesWritten_; }
  std::size_t writeCalls() const { return writeCalls_; }

 private:
  Terminal& terminal_;
  std::size_t bytesWritten_ = 0;
  std::size_t writeCalls_ = 0;
};

}  // namespace quorvale
