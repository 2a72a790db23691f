#include "console/keyboard.h"

#include <vector>

namespace quorvale {

Keyboard::Keyboard(Terminal& terminal) : terminal_(terminal), interactive_(terminal.InputIsKeyboard()) {}

void Keyboard::Push(Keystroke k) {
  if (queue_.size() < kCapacity) queue_.push_back(k);
}

void Keyboard::Clear() { queue_.clear(); }

// Moves what the terminal has into the queue. An unfinished sequence at the end of what was
// read gets its short wait for the rest; waitMs > 0 also waits for the first byte.
void Keyboard::TakeIn(int waitMs) {
  if (inputEnded_) return;
  std::vector<Keystroke> keys;
  std::uint8_t buffer[512];
  bool waitFirst = waitMs != 0;
  for (;;) {
    if (terminal_.TakeBreakRequest()) keys.push_back(Keystroke::BreakKey());
    int n = terminal_.Read(buffer, sizeof buffer);
    if (n == Terminal::kInputClosed) {
      inputEnded_ = true;
      decoder_.Timeout(keys);
      break;
    }
    if (n > 0) {
      if (interactive_) decoder_.Feed(buffer, n, keys);
      else
        for (int i = 0; i < n; ++i) keys.push_back(Keystroke::Char(buffer[i]));
      waitFirst = false;
      continue;
    }
    // Nothing more to read right now.
    if (waitFirst) {
      waitFirst = false;
      if (terminal_.WaitForInput(waitMs)) continue;
      break;
    }
    if (decoder_.pending()) {
      if (terminal_.WaitForInput(decoder_.pendingWaitMs())) continue;
      decoder_.Timeout(keys);
    }
    break;
  }
  for (const Keystroke& k : keys) Push(k);
}

bool Keyboard::Waiting() {
  if (queue_.empty()) TakeIn(0);
  return !queue_.empty();
}

std::optional<Keystroke> Keyboard::Next() {
  while (queue_.empty()) {
    if (inputEnded_) return std::nullopt;
    TakeIn(-1);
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
