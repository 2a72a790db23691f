// What the menu draws: the start screen, and what each move between its states draws again,
// each as the steps of one action.
#pragma once
#include "app/screen_pieces.h"
#include "app/steps.h"
#include "console/console.h"

namespace quorvale {

// Menu bar, rule, backdrop and title, then the first pull-down open on " Begin   ".
Steps StartScreen(Console& console);

// The moves, named by what they leave on the screen.
Steps HighlightExitItem(Console& console);                   // " Begin   " to " Exit    "
Steps ReopenFirstPullDown(Console& console);                 // back onto " Begin   ", from below or from Exit
Steps OpenEchosPullDown(Console& console);                   // onto " Echos ", its pull-down open on the view item
Steps RedrawEchosPullDown(Console& console);                 // frame and items again, on the view item
Steps HighlightExitTitle(Console& console);                  // onto " Exit ", every pull-down closed
Steps HighlightEchosItem(Console& console, EchosItem item);  // the Echos items alone, on the given one

}  // namespace quorvale
