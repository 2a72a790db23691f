// The soak's terminal: input is handed over in batches whenever the program would wait for
// ever, so that what is fed is what the program reads; frames go to an emulator rather than
// being kept; and a program that polls without end instead of waiting is stopped and reported.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "soak/terminal_picture.h"
#include "support/fake_terminal.h"

namespace quorvale::testing {

// Thrown out of the program when it keeps reading an empty terminal, or waiting on it with a
// limit, without ever waiting for good.
struct SoakStuck {};

class SoakTerminal : public FakeTerminal {
 public:
  static constexpr int kStuckPolls = 1'000'000;

  using FakeTerminal::FakeTerminal;

  // Hands over the next batch (keystrokes or bytes); false when the run's input is used up,
  // after which the input ends as it would at the end of a script.
  std::function<bool()> refill;

  void Write(std::string_view bytes) override {
    bytesWritten_ += bytes.size();
    ++frames_;
    picture_.Feed(bytes);
  }
  int Read(std::uint8_t* buffer, int capacity) override {
    int n = FakeTerminal::Read(buffer, capacity);
    if (n > 0) idlePolls_ = 0;
    else Idle();
    return n;
  }
  bool WaitForInput(int timeoutMs) override {
    if (timeoutMs < 0) {
      idlePolls_ = 0;
      if (!inputPending() && refill && refill()) return true;
    } else {
      Idle();
    }
    return FakeTerminal::WaitForInput(timeoutMs);
  }

  // The window takes a new size; the program learns of it as from a signal.
  void Resize(int columns, int rows) {
    SetSize(columns, rows);
    picture_.Resize(columns, rows);
    RequestRepaint();
  }

  // A terminal of that character set, for the whole run.
  void UseCharset(Charset charset) {
    SetCharset(charset);
    picture_.UseCharset(charset);
  }

  // What the terminal shows after every frame so far.
  const TerminalPicture& picture() const { return picture_; }
  std::uint64_t bytesWritten() const { return bytesWritten_; }
  std::uint64_t frames() const { return frames_; }

 private:
  void Idle() {
    if (++idlePolls_ > kStuckPolls) throw SoakStuck{};
  }

  TerminalPicture picture_;
  std::uint64_t bytesWritten_ = 0;
  std::uint64_t frames_ = 0;
  int idlePolls_ = 0;
};

}  // namespace quorvale::testing
