/*
 * Walks the program in tmux from start screen to exit, then feeds the same keys to a
 * ProgramHarness and compares the two final screens. Each ASSERT guards a state that later steps
 * depend on and ends the walk when it fails, while an EXPECT lets the remaining checks run.
 */
#include "terminal/typical_run.h"

#include <gtest/gtest.h>

namespace quorvale::testing {
namespace {

// Counts CRLF pairs, so text after the last pair adds nothing: "a\r\nb" gives 1.
std::size_t LineCount(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++n;
  return n;
}

}  // namespace

void ExpectTypicalRun(const ProgramInTmux& p) {
  ASSERT_TRUE(p.StartScreenShown());
  p.tmux.Keys({"Enter"});  // " Begin   " is highlighted
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "form_drawn.txt"));
  for (const std::string& answer : kSmithAnswers) {
    if (!answer.empty()) p.tmux.Literal(answer);
    p.tmux.Keys({"Enter"});
  }
  ASSERT_TRUE(p.tmux.WaitForText("Does the above information look correct? (Y/N/ESC)"));
  p.tmux.Literal("y");

  // The file is read only after this screen returns, since that marks the write as finished.
  ASSERT_TRUE(p.StartScreenShown()) << "the start screen comes back after the file is written";
  const std::string written = ReadFileBytes(p.dir.path() / "SMITH.APP");
  EXPECT_EQ(LineCount(written), 19u);
  EXPECT_EQ(written, ReadFileBytes(FixturePath("application_smith.expected")));

  p.tmux.Keys({"Left", "Enter"});
  EXPECT_EQ(WaitForProgramStatus(p.dir.path()), 0);
  ProgramHarness model;
  model.Keys({Enter()});
  for (const std::string& answer : kSmithAnswers) model.Line(answer);
  model.Type("y").Keys({Left(), Enter()});
  EXPECT_EQ(model.Run(), 0);
  ExpectShown(p.tmux, ScreenToFixtureText(model.screen()), "the model's farewell");
  EXPECT_EQ(ShownText(p.tmux, 13, 18, 48), "   Don't forget to send the Smith.APP file      ");
  EXPECT_EQ(p.tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
  const std::string before = ReadFileBytes(p.dir.path() / "stty.before");
  // Two empty captures would compare equal, so an empty one must fail first.
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "stty.after"), before);
}

}  // namespace quorvale::testing
