#include "app/menu.h"

#include <utility>

#include "app/menu_screens.h"
#include "console/keystroke.h"

namespace quorvale {

Menu::Menu(Console& console, ErrorTrap& trap, Actions actions)
    : console_(console), trap_(trap), actions_(std::move(actions)) {}

void Menu::Restart() {
  Steps s(console_);
  s.Clear();
  s.Add([this] { trap_.Arm(); });
  trap_.Run(s);
  Redraw();
}

void Menu::Redraw() {
  trap_.Run(StartScreen(console_));
  state_ = MenuState::BeginItem;
}

void Menu::Run() {
  for (;;) HandleKey(console_.WaitKey());
}

// Draws what the move changes on the screen, then enters the new state.
void Menu::Move(const Steps& redraw, MenuState next) {
  trap_.Run(redraw);
  state_ = next;
}

void Menu::HandleKey(const std::string& key) {
  using S = MenuState;
  Console& c = console_;
  const bool up = key == ExtKey(ext::kUp), down = key == ExtKey(ext::kDown), left = key == ExtKey(ext::kLeft),
             right = key == ExtKey(ext::kRight);
  if (key == CharKey(chr::kEnter)) return Enter();
  switch (state_) {
    case S::BeginItem:
      if (down) return Move(HighlightExitItem(c), S::ExitItem);
      if (left) return Move(HighlightExitTitle(c), S::ExitTitle);
      if (right) return Move(OpenEchosPullDown(c), S::ViewItem);
      break;
    case S::ExitItem:
      if (up) return Move(ReopenFirstPullDown(c), S::BeginItem);
      if (left) return Move(HighlightExitTitle(c), S::ExitTitle);
      if (right) return Move(OpenEchosPullDown(c), S::ViewItem);
      break;
    case S::ViewItem:
      if (down) return Move(HighlightEchosItem(c, EchosItem::Print), S::PrintItem);
      if (left) return Redraw();
      if (right) return Move(HighlightExitTitle(c), S::ExitTitle);
      break;
    case S::PrintItem:
      if (up) return Move(RedrawEchosPullDown(c), S::ViewItem);
      if (down) return Move(HighlightEchosItem(c, EchosItem::Output), S::OutputItem);
      if (left) return Redraw();
      if (right) return Move(HighlightExitTitle(c), S::ExitTitle);
      break;
    case S::OutputItem:
      if (up) return Move(HighlightEchosItem(c, EchosItem::Print), S::PrintItem);
      if (left) return Redraw();
      if (right) return Move(HighlightExitTitle(c), S::ExitTitle);
      break;
    case S::ExitTitle:
      if (left) return Move(OpenEchosPullDown(c), S::ViewItem);
      if (right) return Move(ReopenFirstPullDown(c), S::BeginItem);
      break;
  }
  console_.Beep();
}

void Menu::Enter() {
  const std::function<MenuReturn()>* action = nullptr;
  switch (state_) {
    case MenuState::BeginItem: action = &actions_.applicantForm; break;
    case MenuState::ExitItem:
    case MenuState::ExitTitle:
      if (actions_.farewell) return actions_.farewell();
      break;
    case MenuState::ViewItem: action = &actions_.viewEchoList; break;
    case MenuState::PrintItem: action = &actions_.printEchoList; break;
    case MenuState::OutputItem: action = &actions_.writeEchoListFile; break;
  }
  if (!action || !*action) return console_.Beep();  // an item whose action is not there yet
  Return((*action)());
}

void Menu::Return(MenuReturn how) {
  switch (how) {
    case MenuReturn::Restart: Restart(); break;
    case MenuReturn::RedrawToBegin: Redraw(); break;
    case MenuReturn::StayOnOutput: state_ = MenuState::OutputItem; break;
  }
}

}  // namespace quorvale
