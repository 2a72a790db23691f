#include "matrix/picture_compare.h"

#include <cstdio>

#include "terminal/tmux_session.h"

namespace quorvale::testing {

PictureDifference ComparePictures(const std::filesystem::path& a, const std::filesystem::path& b,
                                  const std::filesystem::path& difference) {
  PictureDifference result;
  // Pixels where some colour channel differs by more than 40% of full scale. Where a glyph's
  // antialiased edge reaches into the next cell, the emulator's drawing depends on how its input
  // was split into runs, not on the cells: such pixels were seen to differ by up to a third. A
  // glyph's stroke against its background differs by far more, even one a pixel wide.
  // (With no difference at all it warns that the box is empty.)
  const CommandOutput out =
      RunArgv({"sh", "-c",
               "convert " + ShellQuoted(a.string()) + " " + ShellQuoted(b.string()) +
                   " -compose difference -composite -separate -evaluate-sequence max -threshold 40%"
                   " -format '%[fx:round(mean*w*h)] %@' info: 2>/dev/null"});
  long pixels = -1;
  unsigned w = 0, h = 0;
  int x = 0, y = 0;
  if (out.status != 0 || std::sscanf(out.out.c_str(), "%ld %ux%u+%d+%d", &pixels, &w, &h, &x, &y) < 1) return result;
  result.pixels = pixels;
  if (pixels > 0) {
    result.width = static_cast<int>(w);
    result.height = static_cast<int>(h);
    result.x = x;
    result.y = y;
  }
  // For a person: the second picture with the differing pixels marked.
  if (!difference.empty()) RunArgv({"compare", a.string(), b.string(), "png:" + difference.string()}, false);
  return result;
}

bool PictureToolsAvailable() {
  return RunArgv({"sh", "-c", "command -v import && command -v compare && command -v convert"}, false).status == 0;
}

}  // namespace quorvale::testing
