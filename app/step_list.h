// An action written out as its fixed list of steps for ErrorTrap::Run: one step per colour
// change, per placed piece of text, per key wait, or per line sent to a channel, so that a
// failure abandons only the step it hit and the action goes on with the next one.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "app/error_trap.h"
#include "app/screen_pieces.h"
#include "console/console.h"

namespace quorvale {

class StepList {
 public:
  explicit StepList(Console& console) : console_(console) {}

  void Add(Step step) { steps_.push_back(std::move(step)); }
  void Color(int foreground, int background) {
    Add([&c = console_, foreground, background] { c.SetColor(foreground, background); });
  }
  // Locate, then the text as one line.
  void Put(int row, int column, std::string text) {
    Add([&c = console_, row, column, text = std::move(text)] {
      c.Locate(row, column);
      c.PutLine(text);
    });
  }
  // A double-lined box from row `top` to row `bottom`, its left side in `left`, `inner` cells
  // between the sides. The top goes out in three writes (corner, line, corner); each row below
  // blanks the whole interior, so nothing drawn before shows through.
  void Frame(int top, int bottom, int left, int inner) {
    const std::string line(static_cast<std::size_t>(inner), glyph::kDouble);
    Put(top, left, std::string(1, glyph::kTopLeft));
    Put(top, left + 1, line);
    Put(top, left + 1 + inner, std::string(1, glyph::kTopRight));
    std::string middle(1, glyph::kVertical);
    middle.append(static_cast<std::size_t>(inner), ' ');
    middle += glyph::kVertical;
    for (int row = top + 1; row < bottom; ++row) Put(row, left, middle);
    Put(bottom, left, glyph::kBottomLeft + line + glyph::kBottomRight);
  }
  // Any key goes on; which one is not looked at.
  void WaitForKey() {
    Add([&c = console_] { c.WaitKey(); });
  }

  const std::vector<Step>& steps() const { return steps_; }

 private:
  Console& console_;
  std::vector<Step> steps_;
};

}  // namespace quorvale
