// The built program in tmux: the start screen as the terminal shows it, cell and colour, the
// menus moving, and the terminal handed back as it was found.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "terminal/terminal_test_support.h"
#include "terminal/tmux_session.h"

namespace quorvale::testing {
namespace {

TEST(TerminalMenus, StartScreenAsShownEqualsTheModelAndTheTerminalComesBackUnchanged) {
  REQUIRE_TMUX();
  ScopedWorkDir dir;
  TmuxSession tmux(ProgramCommand(dir.path()), dir.path());
  ASSERT_TRUE(tmux.WaitForText("Application Creator"));
  tmux.WaitForQuiet();
  ExpectShownFixture(tmux, "start_screen.txt");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0") << "the cursor is hidden while the menus wait";

  tmux.Keys({"Right", "Right", "Enter"});
  EXPECT_EQ(WaitForProgramStatus(dir.path()), 0);
  EXPECT_TRUE(tmux.Capture().find("Thank you for joining Quorvale") != std::string::npos) << "the farewell stays";
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
  const std::string before = ReadFileBytes(dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(ReadFileBytes(dir.path() / "stty.after"), before);
}

TEST(TerminalMenus, RightDownDownLeftRepaintsTheFirstPullDownOnBegin) {
  REQUIRE_TMUX();
  ScopedWorkDir dir;
  TmuxSession tmux(ProgramCommand(dir.path()), dir.path());
  ASSERT_TRUE(tmux.WaitForText("Application Creator"));
  tmux.Keys({"Right", "Down", "Down", "Left"});
  tmux.WaitForQuiet();
  ExpectShownFixture(tmux, "start_screen.txt");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0");
}

}  // namespace
}  // namespace quorvale::testing
