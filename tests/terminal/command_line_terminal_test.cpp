// The program's arguments, given to the built program in a real terminal: what each prints, on
// which stream, the exit status, and the terminal left alone (nothing drawn on it, its modes
// as they were).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "terminal/terminal_test_support.h"

namespace quorvale::testing {
namespace {

const std::string kUsage = "Usage: quorvale [--help | --version]\n";

std::string UsageError(const std::string& shown) {
  return "quorvale: unexpected argument '" + shown + "'\n" + kUsage + "Try 'quorvale --help' for more.\n";
}

TEST(CommandLine, HelpAndVersionPrintAndExitAnythingElseIsTheUsageOnStandardErrorAndTheTerminalIsUntouched) {
  REQUIRE_TMUX();
  struct Case {
    std::string arguments;  // as sh takes them
    int status;
    std::string outStart;  // standard output begins so (all of it when there is no more)
    std::vector<std::string> outHolds;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"--version", 0, "quorvale " + std::string(build::kVersion) + "\nCopyright (c) 2026 ", {"MIT License"}, ""},
      {"--help",
       0,
       kUsage,
       {"Ctrl-C stops", "NAME.APP", "QUORVALE.NA", "goes to " + std::string(build::kPrinterMeans) + ".\n",
        "--version     show the version and exit\n", "man quorvale"},
       ""},
      {"-x", 2, "", {}, UsageError("-x")},
      {"--help extra", 2, "", {}, UsageError("extra")},
      {"--version --help", 2, "", {}, UsageError("--help")},
      {"-h", 2, "", {}, UsageError("-h")},
      {"''", 2, "", {}, UsageError("")},
      // A control character in an argument never reaches the terminal (ESC c would reset it).
      {"\"$(printf '\\033c')\"", 2, "", {}, UsageError("?c")},
  };
  ScopedWorkDir dir;  // first, so that the pane is gone before the directory is removed
  // Each case's output, error output, status and terminal settings go to files named by its number.
  std::ostringstream script;
  script << "stty -g >stty.before; ";
  for (std::size_t i = 0; i < cases.size(); ++i)
    script << ShellQuoted(QUORVALE_BINARY) << " " << cases[i].arguments << " >" << i << ".out 2>" << i
           << ".err; echo $? >" << i << ".status; stty -g >" << i << ".stty; ";
  // The shell lingers, so that the pane still shows whatever was drawn on it.
  script << "echo >all.new; mv all.new all; sleep 2";
  TmuxSession tmux(script.str(), dir.path());
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return std::filesystem::exists(dir.path() / "all"); }))
      << "the runs did not end";

  const std::string before = ReadFileBytes(dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string n = std::to_string(i);
    const std::string out = ReadFileBytes(dir.path() / (n + ".out"));
    EXPECT_EQ(ReadFileBytes(dir.path() / (n + ".status")), std::to_string(c.status) + "\n") << c.arguments;
    EXPECT_EQ(out.substr(0, c.outStart.size()), c.outStart) << c.arguments;
    if (c.outHolds.empty() && c.outStart.size() < out.size() && c.status != 0)
      ADD_FAILURE() << c.arguments << " printed more on standard output: " << out;
    for (const std::string& piece : c.outHolds) EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n" << out;
    EXPECT_EQ(ReadFileBytes(dir.path() / (n + ".err")), c.err) << c.arguments;
    EXPECT_EQ(out.find('\033'), std::string::npos) << c.arguments << ": an escape sequence on standard output";
    EXPECT_EQ(ReadFileBytes(dir.path() / (n + ".stty")), before) << c.arguments << " changed the terminal's modes";
  }
  std::string shown = tmux.Capture();
  shown.erase(std::remove_if(shown.begin(), shown.end(), [](char ch) { return ch == ' ' || ch == '\n'; }), shown.end());
  EXPECT_EQ(shown, "") << "something was drawn on the terminal:\n" << tmux.Capture();
}

}  // namespace
}  // namespace quorvale::testing
