/*
 * Builds the size notice by taking its text word by word and filling lines up to the terminal's
 * width. For 20x10 this gives "This program needs a", "terminal of 80x25;" and "this one is
 * 20x10.".
 */
#include "console/size_notice.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "console/screen.h"

namespace quorvale {

bool ScreenFits(int columns, int rows) { return columns >= kCols && rows >= kRows; }

std::vector<std::string> SizeNoticeLines(int columns, int rows) {
  std::vector<std::string> lines;
  // Must come before the casts to an unsigned type; with a width of at least 1, each cut below
  // also makes progress.
  if (columns <= 0 || rows <= 0) return lines;
  const std::string text = "This program needs a terminal of " + std::to_string(kCols) + "x" + std::to_string(kRows) +
                           "; this one is " + std::to_string(columns) + "x" + std::to_string(rows) + ".";
  const auto width = static_cast<std::size_t>(columns);
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string_view word(text.data() + at, end - at);
    at = end + 1;
    while (!word.empty()) {
      if (line.empty()) {
        // A word wider than the terminal is cut where the line ends.
        const std::size_t take = std::min(word.size(), width);
        // At width 5, "program" gives the line "progr", and "am" starts the next one.
        line = word.substr(0, take);
        word.remove_prefix(take);
        if (!word.empty()) {
          lines.push_back(std::move(line));
          line.clear();
        }
      } else if (line.size() + 1 + word.size() <= width) {
        line.append(" ").append(word);
        word = {};
      } else {
        // The word is kept, so the next pass places it on the emptied line.
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  // When there are too few rows, the end of the notice is lost.
  if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(static_cast<std::size_t>(rows));
  return lines;
}

}  // namespace quorvale
