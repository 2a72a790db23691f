// An action written out as its fixed list of steps for ErrorTrap::Run. Every action and every
// piece of a screen is built here, and nowhere else.
//
// The rule of steps: a failure abandons the rest of the step it hit, and the action goes on with
// the next step (after a printer prompt) or the run ends. So
// - one step is what a failure must skip whole: one operation (a colour change, a cursor
//   placement, a key wait, a line sent to a channel), or one output line with the pieces of
//   text written before its line end. Moving a call into or out of a step, or splitting one,
//   changes what a failure skips;
// - what one step leaves for a later one is the action's own state, made with Shared and held by
//   the steps, never a local of the function that builds them: it lives as long as the steps,
//   and a later step finds it as it started when the step that should have set it failed.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

  // The action's own state: one value, starting as `initial`, that its steps share and that the
  // steps keep for as long as they exist. Steps capture the reference this gives.
  template <typename T>
  T& Shared(T initial) {
    auto value = std::make_shared<T>(std::move(initial));
    T& shared = *value;
    shared_.push_back(std::move(value));
    return shared;
  }

  const std::vector<Step>& list() const { return steps_; }

 private:
  Console& console_;
  std::vector<Step> steps_;
  std::vector<std::shared_ptr<void>> shared_;
};

}  // namespace quorvale
