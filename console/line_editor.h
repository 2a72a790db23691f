// Line entry for one line at the cursor: the editor behind EditField and PromptLine.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/keystroke.h"
#include "console/screen.h"

namespace quorvale {

class LineEditor {
 public:
  enum class Outcome { Entered, Break, InputEnded };
  struct Result {
    Outcome outcome = Outcome::Entered;
    std::string text;
  };

  // What the editor does with a key, by class.
  enum class Action : std::uint8_t {
    Text,
    Enter,
    Backspace,
    Delete,
    Tab,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    DeleteToEnd,
    EraseLine,
    LeaveInsert,  // Ctrl-J: nothing but the end of insert mode
    SwitchInsert,
    FunctionKeyLine,
    Break,
    Bell,
    Silent,  // function keys and keystrokes that yield no key
  };

  // The class of a keystroke, as the editor's key table gives it.
  static Action Classify(const Keystroke& k);

  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t kGroupSize = 16;

  // show is called whenever the screen should reach the terminal (before each wait for a key).
  LineEditor(Screen& screen, Keyboard& keyboard, std::function<void()> show);

  // Runs one entry from the cursor. On Break the text is placed, "*Break*" is written and
  // the queue emptied; the caller ends the run. On InputEnded the rest of the text is written
  // again; the caller decides what the end of input means. An entry cannot start on row 25,
  // outside the text window: there it raises ErrorCode 5 and changes nothing.
  Result Run();

 private:
  struct CellPos {
    int row;
    int column;
  };

  void Begin();
  // Every key but text, Enter and the break.
  void Act(Action action);
  static bool EndsInsertMode(Action action);
  void Perform(Action action);

  void PlaceGroup();
  // Puts piece at the position (insert or overwrite); refuses it whole, with one bell, when
  // the text would pass kMaxLength.
  bool PlacePiece(std::string_view piece);
  void Erase(std::size_t from, std::size_t count);
  void MoveTo(std::size_t position);

  // Screen side: the cell of a text position follows the start cell as the window scrolls.
  CellPos CellOf(std::size_t index) const;
  void ShowFrom(std::size_t from, std::size_t oldLength);
  void PlaceCursor();
  // Writes the text from the position to its end again and puts the cursor back.
  void RewriteRest();
  void SetShape(bool waiting);

  Screen& screen_;
  Keyboard& keyboard_;
  std::function<void()> show_;

  std::string text_;
  std::size_t position_ = 0;
  bool insert_ = false;
  std::string group_;
  int startLinear_ = 0;             // (row - 1) * 80 + (column - 1) of the start cell
  std::uint64_t startScrolls_ = 0;  // the screen's scroll count when the start was taken
};

}  // namespace quorvale
