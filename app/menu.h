// The menu bar, its two pull-downs and the state machine that moves the highlight through
// them. Actions plug in through Actions; each tells the menu where to come back to.
#pragma once
#include <functional>

#include "app/error_trap.h"
#include "app/menu_screens.h"
#include "console/console.h"

namespace quorvale {

enum class MenuState { BeginItem, ExitItem, ViewItem, PrintItem, OutputItem, ExitTitle };

// Where an action hands control back to the menus.
enum class MenuReturn { Restart, RedrawToBegin, StayOnOutput };

class Menu {
 public:
  struct Actions {
    std::function<MenuReturn()> applicantForm;
    std::function<void()> farewell;  // ends the run
    std::function<MenuReturn()> viewEchoList;
    std::function<MenuReturn()> printEchoList;
    std::function<MenuReturn()> writeEchoListFile;
  };

  Menu(Console& console, ErrorTrap& trap, Actions actions);

  // Start-up: clear, arm the trap, draw the start screen, open the first pull-down on Begin.
  void Restart();
  // The same without clearing the screen or arming the trap again.
  void Redraw();
  // The key loop of the current state, for ever (an action ends the run).
  [[noreturn]] void Run();

  MenuState state() const { return state_; }
  // One key in the current state (the loop's body; tests drive it directly).
  void HandleKey(const std::string& key);

 private:
  void Move(const Steps& redraw, MenuState next);
  void Enter();
  void Return(MenuReturn how);

  Console& console_;
  ErrorTrap& trap_;
  Actions actions_;
  MenuState state_ = MenuState::BeginItem;
};

}  // namespace quorvale
