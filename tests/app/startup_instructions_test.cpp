// The built program's start stays cheap: the instructions from exec to its first frame, as
// callgrind counts them (exact and the same on every run, unlike a time on a shared machine).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

namespace quorvale::testing {
namespace {

// About 590,000 now in a Release build (730,000 in the tests' build), with the C++ runtime
// linked into the program; 2.2 million when it was a shared library. The budget leaves room for the first frame to
// change and is far below what a shared library with a start of its own brings: the C++ runtime adds 1.6 million, a
// printing library with the thirty libraries it needs 7.5 million, and start-up time with them.
constexpr long kBudget = 1'000'000;

TEST(Startup, InstructionsFromExecToTheFirstFrameStayWithinBudget) {
#ifndef __OPTIMIZE__
  GTEST_SKIP() << "skipped: start-up instruction budget, an unoptimised build";
#endif
  if (RunArgv({"sh", "-c", "command -v valgrind"}).status != 0) GTEST_SKIP() << "skipped: valgrind not installed";
  ScopedWorkDir dir;
  // callgrind writes a part of its count after each screen shown; part 1 is the start.
  const std::string out = (dir.path() / "callgrind.out").string();
  const CommandOutput run = RunArgv({"sh", "-c",
                                     "valgrind --tool=callgrind --callgrind-out-file=" + ShellQuoted(out) +
                                         " --dump-after='quorvale::Renderer::Frame(quorvale::Screen const&)' " +
                                         ShellQuoted(QUORVALE_BINARY) + " </dev/null >/dev/null 2>&1"});
  ASSERT_EQ(run.status, 0);
  const std::string start = ReadFileBytes(out + ".1");
  ASSERT_FALSE(start.empty()) << "no first frame counted: is quorvale::Renderer::Frame still what draws a frame?";
  const auto at = start.find("\nsummary: ");
  ASSERT_NE(at, std::string::npos) << start.substr(0, 400);
  const long instructions = std::stol(start.substr(at + 10));
  EXPECT_GT(instructions, 0);
  EXPECT_LT(instructions, kBudget) << "instructions from exec to the first frame; "
                                      "bench/startup_instructions.sh shows them by object";
}

}  // namespace
}  // namespace quorvale::testing
