// The pieces every menu screen is built from: menu bar, rule, backdrop, title, pull-downs.
// Each adds its steps: a fixed text placed with Locate and written with PutLine, after the
// colour it is shown in.
#pragma once
#include "app/menu_items.h"
#include "app/steps.h"

namespace quorvale {

void DrawMenuBar(Steps& steps, MenuBarItem highlighted);
void DrawRule(Steps& steps);
void DrawBackdrop(Steps& steps, int firstRow, int lastRow);
void DrawTitle(Steps& steps);
// The frame of the pull-down that shows the item.
void DrawPullDownFrame(Steps& steps, MenuState item);
// The items of the pull-down that shows the highlighted one, each once, top to bottom. The
// cursor is left at column 1 under the last item, in the colour of that item: the printed
// listing's printer prompts appear there.
void DrawPullDownItems(Steps& steps, MenuState highlighted);

}  // namespace quorvale
