// Line entry for one line at the cursor: the editor behind EditField and PromptLine.
#pragma once
#include <functional>
#include <string>

#include "console/keyboard.h"
#include "console/screen.h"

namespace quorvale {

class LineEditor {
 public:
  enum class Outcome { Entered, Break, InputEnded };
  struct Result {
    Outcome outcome = Outcome::Entered;
    std::string text;
  };

  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t kGroupSize = 16;

  // show is called whenever the screen should reach the terminal (before each wait for a key).
  LineEditor(Screen& screen, Keyboard& keyboard, std::function<void()> show);

  // Runs one entry from the cursor. On Break the text is placed, "*Break*" is written and
  // the queue emptied; the caller ends the run. On InputEnded the rest of the text is written
  // again; the caller decides what the end of input means.
  Result Run();

 private:
  Screen& screen_;
  Keyboard& keyboard_;
  std::function<void()> show_;
};

}  // namespace quorvale
