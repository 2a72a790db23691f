// The console the program draws on and reads from: the screen model, the keyboard queue, line
// entry and the end of a run, shown on one terminal.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorvale {

class Console {
 public:
  // Run by EndRun before anything else: disarm the trap, close the channels. It may turn the
  // end into one on an error (a channel that failed to close reports it untrapped).
  struct EndRunState {
    bool onError = false;
    int exitStatus = 0;
  };
  using EndRunHook = std::function<void(EndRunState&)>;

  explicit Console(Terminal& terminal);

  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Renderer& renderer() { return renderer_; }

  void ClearScreen() { screen_.ClearScreen(); }
  void SetColor(int foreground) { screen_.SetColor(foreground); }
  void SetColor(int foreground, int background) { screen_.SetColor(foreground, background); }
  void Locate(int row, int column) { screen_.Locate(row, column); }
  void PutText(std::string_view text) { screen_.PutText(text); }
  void PutText(std::int64_t number) { screen_.PutText(number); }
  void PutLine(std::string_view text = {}) { screen_.PutLine(text); }
  void PutLine(std::int64_t number) { screen_.PutLine(number); }
  void Beep() { screen_.Beep(); }

  // The key poll that never waits (on a keyboard). The empty text when no key is waiting.
  std::string PollKey();
  // A loop around PollKey that sleeps on the terminal while nothing is typed: the key value.
  std::string WaitKey();

  // Line entry at the cursor; Enter returns the line. Ctrl-C or Ctrl-Break ends the run.
  std::string EditField();
  // Writes prompt, reads a line, ends the line, and repeats until the line is a single item.
  std::string PromptLine(std::string_view prompt);

  void SetEndRunHook(EndRunHook hook) { endRunHook_ = std::move(hook); }
  // Ends the program: never returns (throws RunEnded).
  [[noreturn]] void EndRun(bool onError, int exitStatus = 0);

  // Shows the model on the terminal now (done before every read of the keyboard).
  void Show();

 private:
  void PauseSwallowingKeys(int ms);

  Terminal& terminal_;
  Screen screen_;
  Keyboard keyboard_;
  Renderer renderer_;
  EndRunHook endRunHook_;
  bool ending_ = false;
};

// Whether a PromptLine reply holds a single item.
bool IsSingleItem(std::string_view line);

}  // namespace quorvale
