// QUORVALE_PRINTER is checked when the build is configured: each form it takes, a clear stop
// for anything else, and what a build without the CUPS client library makes of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/shell_command.h"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

// Configures the tree in `dir` (no tests, nothing built) with the extra cmake arguments. CMake
// wraps its messages, so in the output every run of blanks and line ends becomes one blank.
testing::CommandResult Configure(const fs::path& dir, const std::string& arguments) {
  testing::CommandResult result = testing::RunCommand("cmake -S " + testing::Quoted(QUORVALE_SOURCE_DIR) + " -B " +
                                                      testing::Quoted(dir) + " -DQUORVALE_TESTS=OFF " + arguments);
  std::string flat;
  for (char c : result.output) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (!blank || (!flat.empty() && flat.back() != ' ')) flat += blank ? ' ' : c;
  }
  result.output = flat;
  return result;
}

bool HaveCups() { return fs::exists("/usr/include/cups/cups.h"); }

TEST(PrinterSetting, EachFormIsTakenAndAnythingElseStopsTheConfigureStep) {
  if (!testing::HaveCommand("cmake")) GTEST_SKIP() << "skipped: cmake not installed";
  if (!HaveCups()) GTEST_SKIP() << "skipped: printer setting forms, libcups2-dev not installed";
  testing::ScratchDir dir("quorvale-configure");
  const testing::CommandResult fresh = Configure(dir.path(), "");
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  const char* kDefault = "Printer: the user's default CUPS destination (QUORVALE_PRINTER=cups:)";
  EXPECT_NE(fresh.output.find(kDefault), std::string::npos) << "a build with CUPS prints on the default destination\n"
                                                            << fresh.output;

  struct Case {
    std::string value;
    const char* says;  // in the output: what the build took, or why it stopped
  };
  const Case taken[] = {
      {"/dev/lp0", "Printer: the printer device /dev/lp0"},
      {"/dev/usb/lp0", "Printer: the printer device /dev/usb/lp0"},
      {"cups:", "Printer: the user's default CUPS destination"},
      {"cups:Office_Laser-2", "Printer: the CUPS queue Office_Laser-2"},
      {"ipp://127.0.0.1:8631/printers/echo", "Printer: the print queue ipp://127.0.0.1:8631/printers/echo"},
      {"ipp://print.example.net/printers/echo", "Printer: the print queue ipp://print.example.net/printers/echo"},
  };
  for (const Case& c : taken) {
    const testing::CommandResult r = Configure(dir.path(), "'-DQUORVALE_PRINTER=" + c.value + "'");
    EXPECT_EQ(r.status, 0) << c.value << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.value << "\n" << r.output;
  }
  for (const char* value : {"", "lp0", "dev/lp0", "cups:two words", "cups:a/b", "ipp://host:631/classes/echo",
                            "ipp://host:631/printers/", "http://host/printers/echo", "CUPS:echo"}) {
    const testing::CommandResult r = Configure(dir.path(), "'-DQUORVALE_PRINTER=" + std::string(value) + "'");
    EXPECT_NE(r.status, 0) << "[" << value << "]";
    EXPECT_NE(r.output.find("it must be a device path (/dev/lp0, /dev/usb/lp0), cups:NAME"), std::string::npos)
        << "[" << value << "]\n"
        << r.output;
  }
}

// A device path may hold any character: one with a " and a \, or a line feed, reaches the
// program as given, and the program's text with it compiles.
TEST(PrinterSetting, ADevicePathWithQuotesBackslashesOrALineFeedReachesTheProgramAsGiven) {
  for (const char* tool : {"cmake", "c++"})
    if (!testing::HaveCommand(tool)) GTEST_SKIP() << "skipped: " << tool << " not installed";
  struct Case {
    std::string path;
    std::string said;  // as the configure step's line shows it, its line ends made blanks
  };
  const Case cases[] = {
      {R"(/dev/a "quoted" \lp0\)", R"(/dev/a "quoted" \lp0\)"},
      {"/dev/two\nlines", "/dev/two lines"},
  };
  for (const Case& c : cases) {
    testing::ScratchDir dir("quorvale-configure");
    const testing::CommandResult r = Configure(dir.path(), "'-DQUORVALE_PRINTER=" + c.path + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Printer: the printer device " + c.said), std::string::npos) << r.output;
    {
      std::ofstream check(dir.path() / "check.cpp");
      check << "#include \"build_settings.h\"\n"
            << "static_assert(quorvale::build::kPrinter == R\"path(" << c.path << ")path\");\n";
    }
    const testing::CommandResult compiled =
        testing::RunCommand("c++ -std=c++20 -fsyntax-only -I " + testing::Quoted(dir.path() / "generated") + " " +
                            testing::Quoted(dir.path() / "check.cpp"));
    EXPECT_EQ(compiled.status, 0) << c.said << ": " << compiled.output;
  }
}

// CMake's own switch makes the library look absent, as on a machine without the package.
TEST(PrinterSetting, WithoutTheClientLibraryTheDefaultIsTheDeviceAndAQueueNamesThePackage) {
  if (!testing::HaveCommand("cmake")) GTEST_SKIP() << "skipped: cmake not installed";
  testing::ScratchDir dir("quorvale-configure");
  const testing::CommandResult fresh = Configure(dir.path(), "-DCMAKE_DISABLE_FIND_PACKAGE_Cups=ON");
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  EXPECT_NE(fresh.output.find("Printer: the printer device /dev/lp0"), std::string::npos) << fresh.output;
  for (const char* value : {"cups:", "cups:echo", "ipp://127.0.0.1:631/printers/echo"}) {
    const testing::CommandResult r =
        Configure(dir.path(), "-DCMAKE_DISABLE_FIND_PACKAGE_Cups=ON '-DQUORVALE_PRINTER=" + std::string(value) + "'");
    EXPECT_NE(r.status, 0) << value;
    EXPECT_NE(r.output.find("apt-get install libcups2-dev"), std::string::npos) << value << "\n" << r.output;
  }
}

}  // namespace
}  // namespace quorvale
