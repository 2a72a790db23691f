#include "console/posix/linux_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quorvale {
namespace {

struct ShiftStateCase {
  const char* name = "";
  unsigned state = 0;
  HeldModifiers expected;
};

// The kernel counts each kind of modifier key of the keymap as a bit of its own.
TEST(LinuxConsole, ShiftStateBitsAsModifiers) {
  const ShiftStateCase cases[] = {
      {"nothing held", 0, {}},
      {"Shift", 1u << 0, {true, false, false}},
      {"AltGr", 1u << 1, {false, false, true}},
      {"Control", 1u << 2, {false, true, false}},
      {"Alt", 1u << 3, {false, false, true}},
      {"ShiftL, ShiftR", 1u << 4 | 1u << 5, {true, false, false}},
      {"CtrlL", 1u << 6, {false, true, false}},
      {"CtrlR", 1u << 7, {false, true, false}},
      {"Control and Shift", 1u << 2 | 1u << 0, {true, true, false}},
      {"CapsShift is no modifier here", 1u << 8, {}},
  };
  for (const ShiftStateCase& c : cases) EXPECT_EQ(ModifiersFromShiftState(c.state), c.expected) << c.name;
}

// Anything but a console says nothing: a pipe here.
TEST(LinuxConsole, NoConsoleNoModifiers) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(ConsoleModifiersHeld(fds[0]), HeldModifiers{});
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace quorvale
