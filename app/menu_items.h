// The menu's states and the items of its pull-downs: the one place that says which items there
// are, under which menu bar item each hangs, and what it reads. A new item is a state here and
// a row of kPullDownItems, its moves in the menu's table (app/menu.cpp) and its action in the
// program's (app/program.cpp).
#pragma once
#include <string_view>

namespace quorvale {

// One state for each pull-down item, and one for the Exit item of the menu bar, which has none.
enum class MenuState { BeginItem, ExitItem, ViewItem, PrintItem, OutputItem, ExitTitle };

enum class MenuBarItem { EnterYourInfo, Echos, Exit };

struct PullDownItem {
  MenuState state = MenuState::BeginItem;
  MenuBarItem under = MenuBarItem::EnterYourInfo;  // the menu bar item whose pull-down shows it
  std::string_view text;
};

// Each pull-down shows its items top to bottom in this order.
inline constexpr PullDownItem kPullDownItems[] = {
    {MenuState::BeginItem, MenuBarItem::EnterYourInfo, " Begin   "},
    {MenuState::ExitItem, MenuBarItem::EnterYourInfo, " Exit    "},
    {MenuState::ViewItem, MenuBarItem::Echos, " View Echo List   "},
    {MenuState::PrintItem, MenuBarItem::Echos, " Print Echo List  "},
    {MenuState::OutputItem, MenuBarItem::Echos, " Output to File   "},
};

// The menu bar item a state highlights: the one whose pull-down shows its item, or Exit.
constexpr MenuBarItem MenuBarOf(MenuState state) {
  for (const PullDownItem& item : kPullDownItems)
    if (item.state == state) return item.under;
  return MenuBarItem::Exit;
}

}  // namespace quorvale
