// The echo area actions with the built program in a real terminal: the viewer's three pages as
// the terminal shows them, and Output to File writing QUORVALE.NA into the working directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "terminal/terminal_test_support.h"

namespace quorvale::testing {
namespace {

TEST(TerminalEchos, ViewerShowsThreePagesThenTheStartScreen) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  p.tmux.Keys({"Right"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "menu_view_item.txt"));
  p.tmux.Keys({"Enter"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "echo_page1.txt"));
  p.tmux.Keys({"Space"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "echo_page2.txt"));
  p.tmux.Keys({"Down"});  // any key, an extended one too
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "echo_page3.txt"));
  p.tmux.Keys({"Escape"});
  EXPECT_TRUE(p.StartScreenShown());
}

TEST(TerminalEchos, OutputToFileWritesQuorvaleNaAndStaysOnItsItem) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  p.tmux.Keys({"Right", "Down", "Down"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "menu_output_item.txt"));
  p.tmux.Keys({"Enter"});
  ASSERT_TRUE(p.tmux.WaitForText("[PAUSE]"));
  EXPECT_EQ(ShownText(p.tmux, 5, 36, 18), "   QUORVALE.NA    ");
  EXPECT_FALSE(std::filesystem::exists(p.dir.path() / "QUORVALE.NA")) << "nothing is written before the key";

  p.tmux.Keys({"Enter"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "menu_output_item.txt"));
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "QUORVALE.NA"), ReadFileBytes(FixturePath("QUORVALE.NA.expected")));

  // Still on " Output to File   ": Up goes to the item above it.
  p.tmux.Keys({"Up"});
  ExpectShown(p.tmux, ModelScreenAfter({Right(), Down()}), "the model's pull-down on \" Print Echo List  \"");
}

}  // namespace
}  // namespace quorvale::testing
