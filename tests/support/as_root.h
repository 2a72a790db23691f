// For the few tests that truly need root (mounting a file system of their own, say). Run by
// anyone else, such a test runs itself again, alone, through sudo without a password prompt,
// and that run's result is its own; it writes only under the system's temporary directory, so
// nothing root's is left in the checkout. Where sudo will not run it without a password, the
// test says "skipped: ..." why.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quorvale::testing {

struct RootRun {
  bool ran = false;  // false: sudo would not run it without a password
  int status = -1;
  std::string output;
};

// The current test, run again as root through `sudo -n`.
inline RootRun RunThisTestAsRoot() {
  RootRun run;
  if (std::system("sudo -n true >/dev/null 2>&1") != 0) return run;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  const std::string command =
      "sudo -n '" + self + "' --gtest_filter='" + test->test_suite_name() + "." + test->name() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  run.ran = true;
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace quorvale::testing

// The first statement of a test that needs root; `why` says what for, e.g. "mounting a tmpfs".
#define RUN_AS_ROOT(why)                                                                      \
  if (::geteuid() != 0) {                                                                     \
    const ::quorvale::testing::RootRun run = ::quorvale::testing::RunThisTestAsRoot();        \
    if (!run.ran) GTEST_SKIP() << "skipped: " << (why) << " needs root, and sudo -n refused"; \
    EXPECT_EQ(run.status, 0) << "the run as root through sudo:\n" << run.output;              \
    return;                                                                                   \
  }
