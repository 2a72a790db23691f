// An in-memory terminal: scripted input, captured output, no waiting. When the script runs
// out, a wait without limit reports the end of input, so a program run in a test always ends.
// The script may also hold pauses (the next wait with a limit runs out) and break requests,
// each at its place among the reads.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal.h"

namespace quorvale::testing {

class FakeTerminal : public Terminal {
 public:
  explicit FakeTerminal(bool keyboard = true, bool screen = true) : keyboard_(keyboard), screen_(screen) {}

  // Bytes that arrive as one read each call (so tests can split sequences across reads), with
  // the modifier keys held as they arrive, as the Linux console reports them.
  void Type(std::string_view bytes, HeldModifiers held = {}) { chunks_.push_back({std::string(bytes), held}); }
  // Nothing arrives for a while here: a wait with a limit runs out, one without outlasts it.
  void Pause() { chunks_.push_back({{}, {}, Chunk::Kind::Pause}); }
  // A break request arrives here, after the reads before it.
  void BreakHere() { chunks_.push_back({{}, {}, Chunk::Kind::Break}); }
  void RaiseBreak() { breakPending_ = true; }
  void RequestRepaint() { repaintPending_ = true; }
  void CloseInput() { closeWhenEmpty_ = true; }

  void Write(std::string_view bytes) override {
    output_.append(bytes);
    ++writes_;
  }
  int Read(std::uint8_t* buffer, int capacity) override {
    if (chunks_.empty()) return (closed_ || closeWhenEmpty_) ? kInputClosed : 0;
    if (chunks_.front().kind == Chunk::Kind::Pause) return 0;
    if (chunks_.front().kind == Chunk::Kind::Break) {
      chunks_.pop_front();
      breakPending_ = true;
      return 0;
    }
    lastHeld_ = chunks_.front().held;
    std::string& front = chunks_.front().bytes;
    int n = static_cast<int>(std::min<std::size_t>(front.size(), static_cast<std::size_t>(capacity)));
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(front[static_cast<std::size_t>(i)]);
    front.erase(0, static_cast<std::size_t>(n));
    if (front.empty()) chunks_.pop_front();
    return n;
  }
  HeldModifiers ModifiersOfLastRead() const override { return lastHeld_; }
  bool WaitForInput(int timeoutMs) override {
    if (!chunks_.empty() && chunks_.front().kind == Chunk::Kind::Pause) {
      if (timeoutMs == 0) return false;  // no time passes: the pause is still ahead
      chunks_.pop_front();
      if (timeoutMs > 0) return false;  // the wait runs out
    }
    if (!chunks_.empty() || breakPending_) return true;
    if (timeoutMs < 0) {
      closed_ = true;  // nothing more will ever come
      return true;
    }
    return closeWhenEmpty_;
  }
  bool InputIsKeyboard() const override { return keyboard_; }
  bool OutputIsScreen() const override { return screen_; }
  bool TakeBreakRequest() override { return std::exchange(breakPending_, false); }
  bool TakeRepaintRequest() override { return std::exchange(repaintPending_, false); }
  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  CursorShapes cursorShapes() const override { return cursorShapes_; }
  Charset charset() const override { return charset_; }
  void Restore() override { ++restores_; }

  void SetSize(int columns, int rows) { columns_ = columns, rows_ = rows; }
  void SetCursorShapes(CursorShapes shapes) { cursorShapes_ = shapes; }
  // Before the console is made: it writes and reads in the character set it finds then.
  void SetCharset(Charset charset) { charset_ = charset; }
  const std::string& output() const { return output_; }
  std::string TakeOutput() { return std::exchange(output_, {}); }
  int writes() const { return writes_; }
  int restores() const { return restores_; }
  bool inputPending() const { return !chunks_.empty(); }

 private:
  struct Chunk {
    enum class Kind : std::uint8_t { Bytes, Pause, Break };
    std::string bytes;
    HeldModifiers held;
    Kind kind = Kind::Bytes;
  };

  bool keyboard_;
  bool screen_;
  std::deque<Chunk> chunks_;
  HeldModifiers lastHeld_;
  CursorShapes cursorShapes_ = CursorShapes::Common;
  Charset charset_ = Charset::Utf8;
  std::string output_;
  bool closed_ = false;
  bool closeWhenEmpty_ = false;
  bool breakPending_ = false;
  bool repaintPending_ = false;
  int columns_ = 80;
  int rows_ = 25;
  int writes_ = 0;
  int restores_ = 0;
};

}  // namespace quorvale::testing
