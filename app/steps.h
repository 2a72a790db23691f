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
#include <concepts>
#include <cstdint>
#include <forward_list>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/console.h"

namespace quorvale {

// One step. The console's own operations are held as data, their text referred to rather
// than copied; any other operation as a function.
class Step {
 public:
  enum class Kind : std::uint8_t { Clear, Color, Locate, Line, PlacedLine, FrameRow, Other };

  Step(Console& console, Kind kind) : console_(&console), kind_(kind) {}
  Step(Console& console, std::function<void()> other)
      : console_(&console), kind_(Kind::Other), other_(std::move(other)) {}

  void operator()() const;

 private:
  friend class Steps;

  Console* console_;
  Kind kind_;
  char edges_[3] = {};  // a frame row's first, fill and last bytes
  int row_ = 0;         // or the foreground
  int column_ = 0;      // or the background
  int inner_ = 0;       // a frame row's fill count
  std::string_view text_;
  std::function<void()> other_;
};

// A text the steps may refer to: only a std::string is refused, since a step would outlive a
// temporary one. Literals and the program's fixed tables are referred to as they are; a text
// made while the steps are built goes through Steps::Keep.
template <class T>
concept ReferableText = std::convertible_to<T, std::string_view> && !std::same_as<std::remove_cvref_t<T>, std::string>;

class Steps {
 public:
  explicit Steps(Console& console);
  // The steps refer to the texts they keep: a copy would refer to the original's. They belong
  // to one console, so they move only into a new list.
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;
  Steps(Steps&&) = default;
  Steps& operator=(Steps&&) = delete;
  ~Steps() = default;

  // Any one operation the builders below do not name.
  void Add(std::function<void()> step);
  void Clear();
  void Color(int foreground, int background);
  void Locate(int row, int column);
  // The text as one line at the cursor.
  void Line(ReferableText auto const& text) { AddLine(std::string_view(text)); }
  // Locate, then the text as one line.
  void Put(int row, int column, ReferableText auto const& text) { AddPut(row, column, std::string_view(text)); }
  // A double-lined box from row `top` to row `bottom`, its left side in `left`, `inner` cells
  // between the sides, one line a step. Each row below the top blanks the whole interior, so
  // nothing drawn before shows through.
  void Frame(int top, int bottom, int left, int inner);
  // Any key goes on; which one is not looked at.
  void WaitForKey();

  // Keeps a text made while building, for steps to refer to as long as these steps last.
  std::string_view Keep(std::string text);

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
  void AddLine(std::string_view text);
  void AddPut(int row, int column, std::string_view text);

  Console& console_;
  std::vector<Step> steps_;
  std::forward_list<std::string> kept_;  // its texts stay where they are when it grows or moves
  std::vector<std::shared_ptr<void>> shared_;
};

}  // namespace quorvale
