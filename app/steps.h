// An action written out as its fixed list of steps for ErrorTrap::Run: one step per operation
// (a colour change, a cursor placement, a placed line of text, a key wait, a line sent to a
// channel), so that a failure abandons only the step it hit and the action goes on with the
// next one. Every action and every piece of a screen is built here, and nowhere else.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"

namespace quorvale {

using Step = std::function<void()>;

class Steps {
 public:
  explicit Steps(Console& console) : console_(console) {}

  // Any one operation the builders below do not name.
  void Add(Step step);
  void Clear();
  void Color(int foreground, int background);
  void Locate(int row, int column);
  // The text as one line at the cursor.
  void Line(std::string text);
  // Locate, then the text as one line.
  void Put(int row, int column, std::string text);
  // A double-lined box from row `top` to row `bottom`, its left side in `left`, `inner` cells
  // between the sides, one line a step. Each row below the top blanks the whole interior, so
  // nothing drawn before shows through.
  void Frame(int top, int bottom, int left, int inner);
  // Any key goes on; which one is not looked at.
  void WaitForKey();

  const std::vector<Step>& list() const { return steps_; }

 private:
  Console& console_;
  std::vector<Step> steps_;
};

}  // namespace quorvale
