#include "app/menu.h"

#include <optional>
#include <utility>

#include "app/menu_screens.h"
#include "console/keystroke.h"

namespace quorvale {

namespace {

enum class MenuKey { Up, Down, Left, Right };

std::optional<MenuKey> MenuKeyOf(const std::string& key) {
  if (key == ExtKey(ext::kUp)) return MenuKey::Up;
  if (key == ExtKey(ext::kDown)) return MenuKey::Down;
  if (key == ExtKey(ext::kLeft)) return MenuKey::Left;
  if (key == ExtKey(ext::kRight)) return MenuKey::Right;
  return std::nullopt;
}

// Every move of the highlight: in a state, an arrow key, what the move draws and the state it
// enters. An arrow without a row, like any key but Enter, beeps.
struct Move {
  MenuState from = MenuState::BeginItem;
  MenuKey key = MenuKey::Up;
  MenuMove draw = nullptr;
  MenuState to = MenuState::BeginItem;
};
using S = MenuState;
using K = MenuKey;
constexpr Move kMoves[] = {
    {S::BeginItem, K::Down, HighlightItemSettingGrey, S::ExitItem},
    {S::BeginItem, K::Left, HighlightExitTitle, S::ExitTitle},
    {S::BeginItem, K::Right, OpenEchosPullDown, S::ViewItem},
    {S::ExitItem, K::Up, ReopenPullDown, S::BeginItem},
    {S::ExitItem, K::Left, HighlightExitTitle, S::ExitTitle},
    {S::ExitItem, K::Right, OpenEchosPullDown, S::ViewItem},
    {S::ViewItem, K::Down, HighlightItem, S::PrintItem},
    {S::ViewItem, K::Left, StartScreen, S::BeginItem},
    {S::ViewItem, K::Right, HighlightExitTitle, S::ExitTitle},
    {S::PrintItem, K::Up, RedrawPullDown, S::ViewItem},
    {S::PrintItem, K::Down, HighlightItem, S::OutputItem},
    {S::PrintItem, K::Left, StartScreen, S::BeginItem},
    {S::PrintItem, K::Right, HighlightExitTitle, S::ExitTitle},
    {S::OutputItem, K::Up, HighlightItem, S::PrintItem},
    {S::OutputItem, K::Left, StartScreen, S::BeginItem},
    {S::OutputItem, K::Right, HighlightExitTitle, S::ExitTitle},
    {S::ExitTitle, K::Left, OpenEchosPullDown, S::ViewItem},
    {S::ExitTitle, K::Right, ReopenPullDown, S::BeginItem},
};

}  // namespace

Menu::Menu(Console& console, ErrorTrap& trap, Actions actions)
    : console_(console), trap_(trap), actions_(std::move(actions)) {}

void Menu::Restart() {
  Steps s(console_);
  // Cleared in whatever colour the action left in force; the rows the start screen does not
  // draw (1, 24 and 25) keep it.
  s.Clear();
  // Arming is a step so that it follows the clear: at first start a failure while clearing still
  // gets the untrapped report, while the drawing in Redraw is already covered.
  s.Add([this] { trap_.Arm(); });
  trap_.Run(s);
  Redraw();
}

void Menu::Redraw() {
  trap_.Run(StartScreen(console_));
  state_ = MenuState::BeginItem;
}

void Menu::Run() {
  // Only an exception leaves this loop, such as the EndOfRun thrown by the trap.
  for (;;) HandleKey(console_.WaitKey());
}

void Menu::HandleKey(const std::string& key) {
  if (key == CharKey(chr::kEnter)) return Enter();
  const std::optional<MenuKey> arrow = MenuKeyOf(key);
  for (const Move& move : kMoves) {
    if (move.from != state_ || arrow != move.key) continue;
    trap_.Run(move.draw(console_, move.to));
    state_ = move.to;
    return;
  }
  console_.Beep();
}

void Menu::Enter() {
  for (const Action& action : actions_)
    if (action.state == state_ && action.run) return Return(action.run());
  console_.Beep();  // an item whose action is not there yet
}

void Menu::Return(MenuReturn how) {
  switch (how) {
    case MenuReturn::Restart: Restart(); break;
    case MenuReturn::RedrawToBegin: Redraw(); break;
    case MenuReturn::StayOnItem: break;
  }
}

}  // namespace quorvale
