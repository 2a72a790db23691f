// An in-memory terminal that counts what the program writes and hands over its scripted input
// one piece at a time, each only once the program has gone to sleep waiting for input: an
// operator who types the next key after the screen has caught up.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace quorvale::bench {

class ScriptedTerminal : public Terminal {
 public:
  // Called just before each piece is handed over, and once more when the script has run out.
  using Checkpoint = std::function<void()>;

  explicit ScriptedTerminal(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}

  void SetCheckpoint(Checkpoint checkpoint) { checkpoint_ = std::move(checkpoint); }

  void Write(std::string_view bytes) override {
    if (writes_ == 0) firstWrite_ = std::chrono::steady_clock::now();
    bytes_ += bytes.size();
    ++writes_;
    if (keepWritten_) written_.append(bytes);
  }

  // A piece longer than one read is handed over in several, as a terminal would.
  int Read(std::uint8_t* buffer, int capacity) override {
    if (!released_ || capacity <= 0) return closed_ ? kInputClosed : 0;
    if (offset_ == 0 && checkpoint_) checkpoint_();
    const std::string& piece = pieces_[next_];
    const std::size_t n = std::min(piece.size() - offset_, static_cast<std::size_t>(capacity));
    for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(piece[offset_ + i]);
    offset_ += n;
    if (offset_ == piece.size()) {
      released_ = false;
      offset_ = 0;
      ++next_;
    }
    return static_cast<int>(n);
  }

  bool WaitForInput(int timeoutMs) override {
    if (released_ || closed_) return true;
    if (timeoutMs >= 0) {
      // A short wait (the end of an escape sequence): the operator is slower than that. A
      // program that idles on short waits instead of sleeping gets its key after a while all
      // the same, and the count shows it.
      if (++timedWaits_ % kTimedWaitsPerKey != 0) return false;
    } else {
      ++sleeps_;
    }
    if (next_ < pieces_.size()) {
      released_ = true;
    } else {
      closed_ = true;
      if (checkpoint_) checkpoint_();
    }
    return true;
  }

  bool InputIsKeyboard() const override { return true; }
  bool OutputIsScreen() const override { return true; }
  bool TakeBreakRequest() override { return false; }
  bool TakeRepaintRequest() override { return false; }
  int columns() const override { return 80; }
  int rows() const override { return 25; }
  void Restore() override {}

  std::size_t bytesWritten() const { return bytes_; }
  // Everything written since KeepWritten(), for a measurement that needs the bytes.
  void KeepWritten() { keepWritten_ = true; }
  const std::string& written() const { return written_; }
  std::size_t writeCalls() const { return writes_; }
  // Sleeps without a time limit, and short timed waits, so far.
  std::size_t sleeps() const { return sleeps_; }
  std::size_t timedWaits() const { return timedWaits_; }
  // When the first bytes went out (meaningful once writeCalls() > 0).
  std::chrono::steady_clock::time_point firstWrite() const { return firstWrite_; }

 private:
  static constexpr std::size_t kTimedWaitsPerKey = 1000;

  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;  // how much of pieces_[next_] has been read
  bool released_ = false;
  bool closed_ = false;
  Checkpoint checkpoint_;
  std::size_t bytes_ = 0;
  bool keepWritten_ = false;
  std::string written_;
  std::size_t writes_ = 0;
  std::size_t sleeps_ = 0;
  std::size_t timedWaits_ = 0;
  std::chrono::steady_clock::time_point firstWrite_{};
};

}  // namespace quorvale::bench
