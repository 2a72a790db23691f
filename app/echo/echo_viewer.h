// The echo viewer: the echo area table in its screen form, twelve areas to a boxed page.
#pragma once
#include "app/error_trap.h"
#include "console/console.h"

namespace quorvale {

// Clears away the Echos pull-down, then shows the table a page at a time, each until a key
// (three pages for the network's 30 areas). The caller restarts the screens afterwards.
void ViewEchoList(Console& console, ErrorTrap& trap);

}  // namespace quorvale
