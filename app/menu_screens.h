// What the menu draws: the start screen, and what each move between its states draws again.
// Each is a list of pieces (one step apiece for the error trap), so that a failure abandons
// only the piece it hit.
#pragma once
#include <functional>
#include <vector>

#include "app/screen_pieces.h"
#include "console/console.h"

namespace quorvale {

using Pieces = std::vector<std::function<void()>>;

// Menu bar, rule, backdrop and title, then the first pull-down open on " Begin   ".
Pieces StartScreen(Console& console);

// The moves, named by what they leave on the screen.
Pieces HighlightExitItem(Console& console);                   // " Begin   " to " Exit    "
Pieces ReopenFirstPullDown(Console& console);                 // back onto " Begin   ", from below or from Exit
Pieces OpenEchosPullDown(Console& console);                   // onto " Echos ", its pull-down open on the view item
Pieces HighlightViewItem(Console& console);                   // up from the print item
Pieces HighlightExitTitle(Console& console);                  // onto " Exit ", every pull-down closed
Pieces HighlightEchosItem(Console& console, EchosItem item);  // within the Echos pull-down

// Draws the pieces straight away (for a picture of a screen rather than a step of an action).
void Draw(const Pieces& pieces);

}  // namespace quorvale
