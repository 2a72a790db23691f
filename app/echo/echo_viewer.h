// The echo viewer: the echo area table in its screen form, twelve areas to a boxed page.
#pragma once
#include "app/error_trap.h"
#include "console/console.h"

namespace quorvale {

// Clears away the Echos pull-down, then shows three pages, each until a key. The caller
// restarts the screens afterwards.
void ViewEchoList(Console& console, ErrorTrap& trap);

}  // namespace quorvale
