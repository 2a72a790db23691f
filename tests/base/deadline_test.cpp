#include "base/deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace quorvale {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A wait given the milliseconds left must reach the deadline: a part of a millisecond counts
// as a whole one, and only a deadline reached or passed leaves nothing to wait.
TEST(Deadline, MillisecondsLeftRoundUpAndStopAtZero) {
  const Deadline::Clock::time_point now{};
  const struct {
    Deadline::Clock::duration ahead;
    int left;
  } cases[] = {
      {milliseconds(40), 40}, {microseconds(39001), 40},
      {microseconds(1), 1},   {microseconds(0), 0},
      {milliseconds(-5), 0},  {std::chrono::hours(24 * 365 * 100), std::numeric_limits<int>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::chrono::duration_cast<microseconds>(c.ahead).count());
    EXPECT_EQ(Deadline(now + c.ahead).MillisecondsLeft(now), c.left);
  }
}

TEST(Deadline, InCountsFromNow) {
  const Deadline soon = Deadline::In(milliseconds(50));
  const int left = soon.MillisecondsLeft();
  EXPECT_GT(left, 0);
  EXPECT_LE(left, 50);
  EXPECT_EQ(Deadline::In(milliseconds(0)).MillisecondsLeft(), 0);
}

}  // namespace
}  // namespace quorvale
