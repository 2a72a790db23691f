// The first main task end to end with the built program: the form answered in a real terminal
// writes SMITH.APP and the farewell names it; the same answers piped into standard input write
// the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "terminal/terminal_test_support.h"
#include "terminal/typical_run.h"

namespace quorvale::testing {
namespace {

TEST(TerminalApplication, TypicalRunWritesSmithAppAndTheFarewellNamesIt) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ExpectTypicalRun(p);
}

// Piped input has no extended keys, so no arrow can move a menu: Enter opens the form from
// " Begin   ", CR ends each answer (a line feed after it is ignored), "y" writes the file, and
// the end of the input ends the run on the start screen as a normal end.
std::string PipedAnswers(const std::string& lineEnd) {
  std::string keys = "\\r";
  for (const std::string& answer : kSmithAnswers) keys += answer + lineEnd;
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
