// The first main task end to end with the built program: the form answered in a real terminal
// writes SMITH.APP and the farewell names it; the same answers piped into standard input write
// the same file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "terminal/terminal_test_support.h"

namespace quorvale::testing {
namespace {

// The answers that tests/fixtures/application_smith.expected holds; the empty first name
// keeps the blank between the names on line 1.
const std::array<std::string, 12> kAnswers = {"",           "Smith",      "12 Elm Street", "Springfield",
                                              "OR",         "Night Owl",  "1-555-0100",    "1-555-0101",
                                              "14400",      "FrontRow",   "Annie",         "Wildcat"};

std::size_t LineCount(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++n;
  return n;
}

TEST(TerminalApplication, TypicalRunWritesSmithAppAndTheFarewellNamesIt) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  p.tmux.Keys({"Enter"});  // " Begin   " is highlighted
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "form_drawn.txt"));
  for (const std::string& answer : kAnswers) {
    if (!answer.empty()) p.tmux.Literal(answer);
    p.tmux.Keys({"Enter"});
  }
  ASSERT_TRUE(p.tmux.WaitForText("Does the above information look correct? (Y/N/ESC)"));
  p.tmux.Literal("y");

  ASSERT_TRUE(p.StartScreenShown()) << "the start screen comes back after the file is written";
  const std::string written = ReadFileBytes(p.dir.path() / "SMITH.APP");
  EXPECT_EQ(LineCount(written), 19u);
  EXPECT_EQ(written, ReadFileBytes(FixturePath("application_smith.expected")));

  p.tmux.Keys({"Left", "Enter"});
  EXPECT_EQ(WaitForProgramStatus(p.dir.path()), 0);
  ProgramHarness model;
  model.Keys({Enter()});
  for (const std::string& answer : kAnswers) model.Line(answer);
  model.Type("y").Keys({Left(), Enter()});
  EXPECT_EQ(model.Run(), 0);
  ExpectShown(p.tmux, ScreenToFixtureText(model.screen()), "the model's farewell");
  EXPECT_EQ(ShownText(p.tmux, 13, 18, 48), "   Don't forget to send the Smith.APP file      ");
  EXPECT_EQ(p.tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
  const std::string before = ReadFileBytes(p.dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "stty.after"), before);
}

// Piped input has no extended keys, so no arrow can move a menu: Enter opens the form from
// " Begin   ", CR ends each answer (a line feed after it is ignored), "y" writes the file, and
// the end of the input ends the run on the start screen as a normal end.
std::string PipedAnswers(const std::string& lineEnd) {
  std::string keys = "\\r";
  for (const std::string& answer : kAnswers) keys += answer + lineEnd;
  return keys + "y";
}

TEST(TerminalApplication, SameAnswersPipedIntoTheProgramInTheTerminalWriteTheSameFile) {
  REQUIRE_TMUX();
  ProgramInTmux p("printf " + ShellQuoted(PipedAnswers("\\r")) + " |");
  EXPECT_EQ(WaitForProgramStatus(p.dir.path()), 0);
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "SMITH.APP"), ReadFileBytes(FixturePath("application_smith.expected")));
  ExpectShownFixture(p.tmux, "start_screen.txt");
  EXPECT_EQ(p.tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
  const std::string before = ReadFileBytes(p.dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "stty.after"), before);
}

TEST(TerminalApplication, SameAnswersPipedWithNoTerminalAtAllWriteTheSameFile) {
  for (const std::string lineEnd : {"\\r", "\\r\\n"}) {
    ScopedWorkDir dir;
    const CommandOutput run = RunArgv({"sh", "-c",
                                       "cd " + ShellQuoted(dir.path().string()) + " && printf " +
                                           ShellQuoted(PipedAnswers(lineEnd)) + " | " + ShellQuoted(QUORVALE_BINARY)});
    EXPECT_EQ(run.status, 0) << "line end " << lineEnd;
    EXPECT_EQ(ReadFileBytes(dir.path() / "SMITH.APP"), ReadFileBytes(FixturePath("application_smith.expected")))
        << "line end " << lineEnd;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "only the application";
  }
}

}  // namespace
}  // namespace quorvale::testing
