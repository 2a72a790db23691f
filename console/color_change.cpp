#include "console/color_change.h"

#include <array>

namespace quorvale {

namespace {

// The program's palette orders blue, green, red as the bits 1, 2, 4; terminal colours order
// them red, green, blue.
constexpr int kTerminalColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ForegroundCode(int fg) { return fg < 8 ? 30 + kTerminalColor[fg] : 90 + kTerminalColor[fg - 8]; }
int BackgroundCode(int bg) { return 40 + kTerminalColor[bg & 7]; }

// A short list of SGR parameters.
struct Codes {
  std::array<int, 5> code{};
  int count = 0;
  void Add(int c) { code[static_cast<std::size_t>(count++)] = c; }
  std::size_t Length() const {
    std::size_t n = 3 + static_cast<std::size_t>(count - 1);  // CSI, 'm', the separators
    for (int i = 0; i < count; ++i) n += code[static_cast<std::size_t>(i)] >= 10 ? 2u : 1u;
    return n;
  }
  void AppendTo(std::string& out) const {
    out += "\x1b[";
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ';';
      const int c = code[static_cast<std::size_t>(i)];  // 0..97
      if (c >= 10) out += static_cast<char>('0' + c / 10);
      out += static_cast<char>('0' + c % 10);
    }
    out += 'm';
  }
};

// Everything from a reset: both colours, since the defaults are no colour of the palette.
Codes Whole(const CellColor& to, bool reset) {
  Codes c;
  if (reset) c.Add(0);
  c.Add(ForegroundCode(to.fg & 15));
  c.Add(BackgroundCode(to.bg));
  if (to.blink) c.Add(5);
  return c;
}

}  // namespace

void AppendColorChange(TerminalPen& pen, const CellColor& to, std::string& out) {
  if (pen.Is(to)) return;
  Codes best = Whole(to, pen.state != TerminalPen::State::Reset);
  if (pen.state == TerminalPen::State::Set) {
    const CellColor& from = pen.color;
    Codes step;
    if ((from.fg & 15) != (to.fg & 15)) {
      // The Linux console takes 90-97 as bold with 30-37 and keeps the bold through a later
      // 30-37: a dark colour after a bright one turns the intensity back first.
      if ((from.fg & 15) >= 8 && (to.fg & 15) < 8) step.Add(22);
      step.Add(ForegroundCode(to.fg & 15));
    }
    if ((from.bg & 7) != (to.bg & 7)) step.Add(BackgroundCode(to.bg));
    if (from.blink != to.blink) step.Add(to.blink ? 5 : 25);
    if (step.count > 0 && step.Length() < best.Length()) best = step;
  }
  best.AppendTo(out);
  pen.state = TerminalPen::State::Set;
  pen.color = to;
}

}  // namespace quorvale
