// What a terminal too small for the screen shows instead of it: that the program needs 80 x 25,
// and how big the terminal is now.
#pragma once
#include <string>
#include <vector>

namespace quorvale {

// Whether a terminal of this size shows the whole screen.
bool ScreenFits(int columns, int rows);

// The notice for a terminal of this size, broken at blanks into lines no wider than it, as
// many lines as it has rows (none for a terminal without cells).
std::vector<std::string> SizeNoticeLines(int columns, int rows);

}  // namespace quorvale
