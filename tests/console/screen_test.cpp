#include "console/screen.h"

#include <gtest/gtest.h>

#include "channels/error_code.h"

namespace quorvale {
namespace {

TEST(Screen, StartsGreyOnBlackAtTopLeft) {
  Screen s;
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 1);
  EXPECT_EQ(s.foreground(), 7);
  EXPECT_EQ(s.background(), 0);
}

}  // namespace
}  // namespace quorvale
