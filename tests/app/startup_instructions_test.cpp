// The built program's start stays cheap: the instructions from exec to its first frame, as
// callgrind counts them (exact and the same on every run, unlike a time on a shared machine).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

namespace quorvale::testing {
namespace {

// About 338,000 now in a Release build, with only TERM and LANG in the environment:
// the loader and the C library read every variable, so a shell's environment adds more. The
// budgets are the performance notes' (docs/performance.md): far below what a shared library
// with a start of its own brings (the C++ runtime adds 1.6 million, a printing library with the
// thirty libraries it needs 7.5 million). 14 allocations come before the first frame now; many
// more would mean the steps copy their texts again.
constexpr long kBudget = 450'000;
constexpr long kAllocationBudget = 20;

// The calls to the allocator (malloc, calloc, realloc) in a part of callgrind's count. Names
// are given once, with their number, and the number alone after that.
long AllocatorCalls(const std::string& part) {
  std::map<std::string, std::string> names;
  std::string callee;
  long calls = 0;
  std::istringstream in(part);
  for (std::string line; std::getline(in, line);) {
    const bool fn = line.starts_with("fn="), cfn = line.starts_with("cfn=");
    if (fn || cfn) {
      const std::string text = line.substr(fn ? 3 : 4);
      const std::string id = text.substr(0, text.find(' '));
      if (text.find(' ') != std::string::npos) names[id] = text.substr(text.find(' ') + 1);
      if (cfn) callee = names[id];
    } else if (line.starts_with("calls=") && (callee == "malloc" || callee == "calloc" || callee == "realloc")) {
      calls += std::stol(line.substr(6));
    }
  }
  return calls;
}

TEST(Startup, InstructionsFromExecToTheFirstFrameStayWithinBudget) {
#ifndef __OPTIMIZE__
  GTEST_SKIP() << "skipped: start-up instruction budget, an unoptimised build";
#endif
  if (RunArgv({"sh", "-c", "command -v valgrind"}).status != 0) GTEST_SKIP() << "skipped: valgrind not installed";
  ScopedWorkDir dir;
  // callgrind writes a part of its count after each screen shown; part 1 is the start.
  const std::string out = (dir.path() / "callgrind.out").string();
  const CommandOutput run =
      RunArgv({"sh", "-c",
               "env -i TERM=xterm LANG=C.UTF-8 valgrind --tool=callgrind --callgrind-out-file=" + ShellQuoted(out) +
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
  EXPECT_LE(AllocatorCalls(start), kAllocationBudget) << "allocations before the first frame";
  EXPECT_GT(AllocatorCalls(start), 0) << "no allocation found: are malloc and its calls still named so?";
}

}  // namespace
}  // namespace quorvale::testing
