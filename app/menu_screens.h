// What the menu draws: the start screen, and what each move between its states draws again,
// each as the steps of one action.
#pragma once
#include "app/menu_items.h"
#include "app/steps.h"
#include "console/console.h"

namespace quorvale {

// Menu bar, rule, backdrop and title, then the first pull-down open on `to` (" Begin   ").
Steps StartScreen(Console& console, MenuState to = MenuState::BeginItem);

// The moves, named by what they draw; each leaves the screen showing the state it moves to.
using MenuMove = Steps (*)(Console& console, MenuState to);
Steps HighlightItemSettingGrey(Console& console, MenuState to);  // the items alone, then 7 on 0 for what follows
Steps HighlightItem(Console& console, MenuState to);             // the items of its pull-down alone
Steps ReopenPullDown(Console& console, MenuState to);            // menu bar, frame and items; the rest stays
Steps OpenEchosPullDown(Console& console, MenuState to);         // from the first pull-down or Exit, which it covers
Steps RedrawPullDown(Console& console, MenuState to);            // frame and items, the menu bar as it is
Steps HighlightExitTitle(Console& console, MenuState to);        // onto " Exit ", every pull-down closed

}  // namespace quorvale
