// The process's own terminal: raw unechoed input, the output modes the screen needs, and the
// signals that concern a full-screen program (console/posix/terminal_signals.h). Standard
// input and output may also be files or pipes; then nothing is switched and bytes simply pass.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/posix/mode_reports.h"
#include "console/posix/terminal_signals.h"
#include "console/terminal.h"

namespace quorvale {

class PosixTerminal final : public Terminal {
 public:
  // charset: the character set the terminal shows and types (the locale's).
  explicit PosixTerminal(int inputFd = 0, int outputFd = 1, Charset charset = Charset::Utf8);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  // Sets raw input and the start modes and takes over the signals. Only one terminal can be
  // open in a process at a time; false when another is, or when raw mode could not be set.
  bool Open();

  void Write(std::string_view bytes) override;
  int Read(std::uint8_t* buffer, int capacity) override;
  HeldModifiers ModifiersOfLastRead() const override { return heldAtLastRead_; }
  bool WaitForInput(int timeoutMs) override;
  bool InputIsKeyboard() const override { return inputIsTty_; }
  bool OutputIsScreen() const override { return outputIsTty_; }
  bool TakeBreakRequest() override;
  bool TakeRepaintRequest() override;
  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  CursorShapes cursorShapes() const override {
    return linuxConsole_ ? CursorShapes::LinuxConsole : CursorShapes::Common;
  }
  Charset charset() const override { return charset_; }
  void Restore() override;

  // How long the end waits for the terminal's answers about its modes when they have not come
  // yet (a run that ends at once), so that they do not reach the shell.
  static constexpr int kAnswerWaitMs = 200;

 private:
  void ResumeIfContinued();
  void WriteBytes(std::string_view bytes);
  void AskSize();
  void TakeAnswers(std::uint8_t* buffer, int& count);
  void AwaitAnswers();
  void MakeRestore();

  int in_;
  int out_;
  Charset charset_;
  TerminalModes modes_;  // what the signal handlers and Restore put back
  ModeReports reports_;  // what the terminal said of its modes before the start
  std::string start_;    // the start modes, sent at the start and after a stop
  std::string restore_;
  int wakeRead_ = -1;  // the pipe through which signal handlers wake WaitForInput
  int wakeWrite_ = -1;
  bool inputIsTty_;
  bool outputIsTty_;
  bool linuxConsole_ = false;
  HeldModifiers heldAtLastRead_;
  bool open_ = false;
  bool outputGone_ = false;
  bool inputClosed_ = false;
  int columns_ = 80;  // the terminal's size when last asked
  int rows_ = 25;
};

}  // namespace quorvale
