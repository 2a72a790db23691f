#include "app/menu.h"

#include <utility>

#include "app/screen_pieces.h"
#include "console/keystroke.h"

namespace quorvale {

Menu::Menu(Console& console, ErrorTrap& trap, Actions actions)
    : console_(console), trap_(trap), actions_(std::move(actions)) {}

void Menu::Restart() {
  trap_.Run({
      [&] { console_.ClearScreen(); },
      [&] { trap_.Arm(); },
  });
  Redraw();
}

void Menu::Redraw() {
  Console& c = console_;
  trap_.Run({
      [&] { DrawMenuBar(c, MenuBarItem::EnterYourInfo); },
      [&] { DrawRule(c); },
      [&] { DrawBackdrop(c, 4, 23); },
      [&] { DrawTitle(c); },
      [&] { DrawMenuBar(c, MenuBarItem::EnterYourInfo); },
      [&] { DrawFirstPullDownFrame(c); },
      [&] { DrawFirstPullDownItems(c, FirstItem::Begin); },
  });
  state_ = MenuState::BeginItem;
}

void Menu::Run() {
  for (;;) HandleKey(console_.WaitKey());
}

namespace {

EchosItem EchosItemOf(MenuState s) {
  return s == MenuState::ViewItem ? EchosItem::View : s == MenuState::PrintItem ? EchosItem::Print : EchosItem::Output;
}

}  // namespace

// Draws what a lettered transition changes on the screen, then enters the new state.
void Menu::Transition(char letter, MenuState next) {
  Console& c = console_;
  switch (letter) {
    case 'A':
      trap_.Run({
          [&] { DrawFirstPullDownItems(c, FirstItem::Exit); },
          [&] { c.SetColor(7, 0); },
      });
      break;
    case 'B':
      trap_.Run({
          [&] { DrawMenuBar(c, MenuBarItem::EnterYourInfo); },
          [&] { DrawFirstPullDownFrame(c); },
          [&] { DrawFirstPullDownItems(c, FirstItem::Begin); },
      });
      break;
    case 'C':
      trap_.Run({
          [&] { DrawMenuBar(c, MenuBarItem::Echos); },
          [&] { DrawRule(c); },
          [&] { DrawBackdrop(c, 4, 7); },
          [&] { DrawEchosPullDownFrame(c); },
          [&] { DrawEchosPullDownItems(c, EchosItem::View); },
      });
      break;
    case 'D':
      trap_.Run({
          [&] { DrawEchosPullDownFrame(c); },
          [&] { DrawEchosPullDownItems(c, EchosItem::View); },
      });
      break;
    case 'E':
      trap_.Run({
          [&] { DrawMenuBar(c, MenuBarItem::Exit); },
          [&] { DrawRule(c); },
          [&] { DrawBackdrop(c, 4, 9); },
      });
      break;
    case 'F':
      trap_.Run({[&] { DrawEchosPullDownItems(c, EchosItemOf(next)); }});
      break;
  }
  state_ = next;
}

void Menu::HandleKey(const std::string& key) {
  using S = MenuState;
  const bool up = key == key::kUp, down = key == key::kDown, left = key == key::kLeft, right = key == key::kRight;
  if (key == key::kEnter) return Enter();
  switch (state_) {
    case S::BeginItem:
      if (down) return Transition('A', S::ExitItem);
      if (left) return Transition('E', S::ExitTitle);
      if (right) return Transition('C', S::ViewItem);
      break;
    case S::ExitItem:
      if (up) return Transition('B', S::BeginItem);
      if (left) return Transition('E', S::ExitTitle);
      if (right) return Transition('C', S::ViewItem);
      break;
    case S::ViewItem:
      if (down) return Transition('F', S::PrintItem);
      if (left) return Redraw();
      if (right) return Transition('E', S::ExitTitle);
      break;
    case S::PrintItem:
      if (up) return Transition('D', S::ViewItem);
      if (down) return Transition('F', S::OutputItem);
      if (left) return Redraw();
      if (right) return Transition('E', S::ExitTitle);
      break;
    case S::OutputItem:
      if (up) return Transition('F', S::PrintItem);
      if (left) return Redraw();
      if (right) return Transition('E', S::ExitTitle);
      break;
    case S::ExitTitle:
      if (left) return Transition('C', S::ViewItem);
      if (right) return Transition('B', S::BeginItem);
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
