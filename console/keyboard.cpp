#include "console/keyboard.h"

#include <chrono>
#include <optional>
#include <vector>

#include "base/deadline.h"

namespace quorvale {

Keyboard::Keyboard(Terminal& terminal)
    : terminal_(terminal), decoder_(terminal.charset()), interactive_(terminal.InputIsKeyboard()) {}

void Keyboard::Push(Keystroke k) {
  if (queue_.size() < kCapacity) queue_.push_back(k);
}

void Keyboard::Clear() { queue_.clear(); }

// Moves what the terminal has into the queue. An unfinished sequence at the end of what was
// read gets its short wait for the rest; waitMs > 0 also waits for the first byte. Reading
// stops while the queue could not take a full read, so the rest stays with the terminal
// rather than being lost.
void Keyboard::TakeIn(int waitMs) {
  if (inputEnded_) return;
  std::vector<Keystroke> keys;
  std::uint8_t buffer[kReadSize];
  bool waitFirst = waitMs != 0;
  // The wait for the rest of a sequence counts from the last byte that came, so a wake-up
  // without bytes cannot stretch it.
  std::optional<Deadline> deadline;
  while (queue_.size() + keys.size() + sizeof buffer <= kCapacity) {
    if (terminal_.TakeBreakRequest()) keys.push_back(Keystroke::BreakKey());
    int n = terminal_.Read(buffer, sizeof buffer);
    if (n == Terminal::kInputClosed) {
      inputEnded_ = true;
      decoder_.Timeout(keys);
      break;
    }
    if (n > 0) {
      if (interactive_) decoder_.Feed(buffer, n, keys, terminal_.ModifiersOfLastRead());
      else
        for (int i = 0; i < n; ++i) keys.push_back(Keystroke::Char(buffer[i]));
      waitFirst = false;
      deadline.reset();
      continue;
    }
    // Nothing more to read right now.
    if (waitFirst) {
      waitFirst = false;
      if (terminal_.WaitForInput(waitMs)) continue;
      break;
    }
    if (!decoder_.pending()) break;
    if (!deadline) deadline = Deadline::In(std::chrono::milliseconds(decoder_.pendingWaitMs()));
    const int left = deadline->MillisecondsLeft();
    if (left > 0 && terminal_.WaitForInput(left)) continue;
    decoder_.Timeout(keys);
    break;
  }
  for (const Keystroke& k : keys) Push(k);
}

bool Keyboard::ReadAvailable() {
  if (queue_.empty()) TakeIn(0);
  return !queue_.empty();
}

std::optional<Keystroke> Keyboard::Next(const std::function<void()>& onWake) {
  while (queue_.empty()) {
    if (inputEnded_) return std::nullopt;
    TakeIn(-1);
    if (queue_.empty() && onWake) onWake();
  }
  Keystroke k = queue_.front();
  queue_.pop_front();
  return k;
}

void Keyboard::SleepUntilInput() {
  if (!queue_.empty() || inputEnded_) return;
  TakeIn(-1);
}

bool Keyboard::ended() { return inputEnded_ && queue_.empty(); }

}  // namespace quorvale
