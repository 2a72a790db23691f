// The keyboard queue: keystrokes wait here in arrival order until an operation reads them.
// It is filled from the terminal whenever the console looks at the keyboard, so nothing typed
// while the program draws is lost.
#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

#include "console/key_decoder.h"
#include "console/keystroke.h"
#include "console/terminal.h"

namespace quorvale {

class Keyboard {
 public:
  static constexpr std::size_t kCapacity = 65536;
  static constexpr std::size_t kReadSize = 512;  // bytes taken from the terminal per read

  explicit Keyboard(Terminal& terminal);

  // Whether standard input is the keyboard; otherwise its bytes are keys as they are.
  bool interactive() const { return interactive_; }

  // Reads what the terminal has now into an empty queue, without waiting for a key (beyond the
  // short wait that tells a lone Esc from a sequence); returns whether a keystroke waits.
  bool ReadAvailable();
  // The next keystroke, sleeping on the terminal until one comes; nothing once input has ended.
  // The terminal can wake the sleep without a key (a resize, a continue after a stop): then
  // onWake runs, so that the screen can be shown again, and the sleep goes on.
  std::optional<Keystroke> Next(const std::function<void()>& onWake = {});
  // Sleeps until the terminal has input or input has ended; returns at once if a key waits.
  void SleepUntilInput();
  // Whether input has ended and nothing is left in the queue.
  bool ended();
  void Clear();

  // Puts a keystroke straight into the queue (tests, and the break request).
  void Push(Keystroke k);
  std::size_t size() const { return queue_.size(); }

 private:
  void TakeIn(int waitMs);

  Terminal& terminal_;
  KeyDecoder decoder_;
  std::deque<Keystroke> queue_;
  bool interactive_;
  bool inputEnded_ = false;
};

}  // namespace quorvale
