// A point on the steady clock that a wait must not pass, and the milliseconds left until it
// in the form poll() and the terminal's waits take them.
#pragma once
#include <chrono>

namespace quorvale {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Deadline(Clock::time_point at) : at_(at) {}
  // The deadline that far from now.
  static Deadline In(std::chrono::milliseconds wait) { return Deadline(Clock::now() + wait); }

  // Rounded up, so that a wait of this long never ends before the deadline; 0 once it has
  // passed, and never more than an int holds.
  int MillisecondsLeft(Clock::time_point now) const;
  int MillisecondsLeft() const { return MillisecondsLeft(Clock::now()); }

 private:
  Clock::time_point at_;
};

}  // namespace quorvale
