// The console the program draws on and reads from: the screen model, the keyboard queue and
// line entry, shown on one terminal, and what the end of a run does to them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorvale {

class Console {
 public:
  explicit Console(Terminal& terminal);

  // The console is the only way in: the screen and the keyboard queue are there to look at.
  const Screen& screen() const { return screen_; }
  const Keyboard& keyboard() const { return keyboard_; }

  void ClearScreen() { screen_.ClearScreen(); }
  void SetColor(int foreground) { screen_.SetColor(foreground); }
  void SetColor(int foreground, int background) { screen_.SetColor(foreground, background); }
  void Locate(int row, int column) { screen_.Locate(row, column); }
  void PutText(std::string_view text) { screen_.PutText(text); }
  void PutText(std::int64_t number) { screen_.PutText(number); }
  void PutLine(std::string_view text = {}) { screen_.PutLine(text); }
  void PutLine(std::int64_t number) { screen_.PutLine(number); }
  void Beep() { screen_.Beep(); }

  // A keystroke put at the end of the queue as if typed ahead. The program's keys come from
  // the terminal; tests and benchmarks type theirs here.
  void TypeAhead(const Keystroke& key) { keyboard_.Push(key); }
  // The key poll that never waits (on a keyboard). The empty text when no key is waiting.
  std::string PollKey();
  // A loop around PollKey that sleeps on the terminal while nothing is typed: the key value.
  std::string WaitKey();

  // Line entry at the cursor; Enter returns the line. Ctrl-C or Ctrl-Break ends the run on an
  // error (throws EndOfRun), after "*Break*".
  std::string EditField();
  // Writes prompt, reads a line, ends the line, and repeats until the line is a single item.
  std::string PromptLine(std::string_view prompt);

  // The end of a run, step by step.
  // Text written straight at the cursor, outside the text window and the fit rule: the last
  // report of a run.
  void PutRaw(std::string_view text) { screen_.PutRaw(text); }
  void RawLineEnd() { screen_.RawLineEnd(); }
  // On a keyboard and a screen, "Hit any key to return to system" on the next row and one key;
  // keys typed during a short pause before it are thrown away. Elsewhere nothing.
  void AskForAnyKey();
  // Gives the terminal back as it was found, with the last screen on it.
  void Restore();

  // Shows the model on the terminal now (done before every read of the keyboard).
  void Show();

 private:
  void PauseSwallowingKeys(int ms);

  Terminal& terminal_;
  Screen screen_;
  Keyboard keyboard_;
  Renderer renderer_;
};

// Whether a PromptLine reply holds a single item.
bool IsSingleItem(std::string_view line);

}  // namespace quorvale
