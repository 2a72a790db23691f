// Whether the Linux console fills erased cells (erase in line, ESC[K, and erase characters,
// ESC[nX) with the background colour set, as writing blanks does: a small script in place of
// the program writes each run of blanks on one row and erases it on the row below, after the
// same colour, and the console's cells must be the same on both. The renderer writes blanks,
// since not every terminal it meets does this (docs/performance.md).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "linux_console/console_vm.h"
#include "support/temp_dir.h"

namespace quorvale::testing {
namespace {

namespace fs = std::filesystem;

// Rows 3, 6 and 9 written with blanks, rows 4, 7 and 10 erased: to the end of the row after a
// glyph, between two glyphs, alone in the middle of a row.
constexpr const char* kProbe = R"(#!/bin/busybox sh
printf '\033[?25l\033[0m\033[2J'
printf '\033[3;1H\033[0;33;44mX%79s' ''
printf '\033[4;1H\033[0;33;44mX\033[K'
printf '\033[6;1H\033[0;37;41mab%40scd' ''
printf '\033[7;1H\033[0;37;41mab\033[40X\033[40Ccd'
printf '\033[9;11H\033[0;30;42m%30s' ''
printf '\033[10;11H\033[0;30;42m\033[30X'
printf '\033[0m\033[H'
exec sleep 600
)";

// One row of a section (text, foreground, background) of the screen's fixture form.
std::string Row(const std::string& fixture, const std::string& section, int row) {
  std::size_t at = fixture.find(section + "\n");
  if (at == std::string::npos) return {};
  at += section.size() + 1;
  for (int r = 1; r < row; ++r) at = fixture.find('\n', at) + 1;
  return fixture.substr(at, fixture.find('\n', at) - at);
}

TEST(TerminalLinuxConsole, ErasedCellsTakeTheBackgroundSetAsBlanksDo) {
  ScopedWorkDir dir;
  const fs::path probe = dir.path() / "erase-probe";
  std::ofstream(probe) << kProbe;
  fs::permissions(probe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  std::string problem;
  std::unique_ptr<ConsoleVm> vm = ConsoleVm::Boot(problem, probe.string());
  if (!vm && problem.starts_with("skipped:")) GTEST_SKIP() << problem;
  ASSERT_TRUE(vm) << problem;
  ConsoleScreen shown;
  ASSERT_TRUE(vm->WaitForScreen([](const ConsoleScreen& s) { return s.Text(7, 43, 2) == "cd"; }, shown))
      << shown.fixture;
  for (int row : {3, 6, 9}) {
    SCOPED_TRACE("rows " + std::to_string(row) + " and " + std::to_string(row + 1));
    EXPECT_EQ(Row(shown.fixture, "text", row + 1), Row(shown.fixture, "text", row));
    EXPECT_EQ(Row(shown.fixture, "background", row + 1), Row(shown.fixture, "background", row));
    EXPECT_NE(Row(shown.fixture, "background", row), Row(shown.fixture, "background", 12)) << "no colour written";
  }
}

}  // namespace
}  // namespace quorvale::testing
