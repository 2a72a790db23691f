// The menu bar, its two pull-downs and the state machine that moves the highlight through
// them. Actions plug in by state; each tells the menu where to come back to.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/error_trap.h"
#include "app/menu_items.h"
#include "console/console.h"

namespace quorvale {

// Where an action hands control back to the menus: the start screen after clearing it, the start
// screen drawn over what the action left, or the item it was started from, as the action left
// the screen.
enum class MenuReturn { Restart, RedrawToBegin, StayOnItem };

class Menu {
 public:
  // What Enter starts in a state. The farewell ends the run and never returns.
  struct Action {
    MenuState state = MenuState::BeginItem;
    std::function<MenuReturn()> run;
  };
  using Actions = std::vector<Action>;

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
  void Enter();
  void Return(MenuReturn how);

  Console& console_;
  ErrorTrap& trap_;
  Actions actions_;
  MenuState state_ = MenuState::BeginItem;
};

}  // namespace quorvale
