/*
 * Turns a point in time into a wait in whole milliseconds: 1.2 ms left gives 2.
 */
#include "base/deadline.h"

#include <algorithm>
#include <limits>

namespace quorvale {

int Deadline::MillisecondsLeft(Clock::time_point now) const {
  if (now >= at_) return 0;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - now).count();
  return static_cast<int>(std::min<decltype(left)>(left, std::numeric_limits<int>::max()));
}

}  // namespace quorvale
