// QUORVALE_PRINTER is checked when the build is configured: each form it takes, a clear stop
// for anything else, and what a build without the CUPS client library makes of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quorvale {
namespace {

namespace fs = std::filesystem;

struct Configured {
  int status = -1;
  std::string output;
};

// Configures the tree in `dir` (no tests, nothing built) with the extra cmake arguments.
Configured Configure(const fs::path& dir, const std::string& arguments) {
  const std::string command = "cmake -S '" + std::string(QUORVALE_SOURCE_DIR) + "' -B '" + dir.string() +
                              "' -DQUORVALE_TESTS=OFF " + arguments + " 2>&1";
  Configured result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // CMake wraps its messages: every run of blanks and line ends becomes one blank.
  std::string flat;
  for (char c : result.output) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (!blank || (!flat.empty() && flat.back() != ' ')) flat += blank ? ' ' : c;
  }
  result.output = flat;
  return result;
}

class BuildDir {
 public:
  BuildDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvale-configure-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BuildDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool HaveCups() { return fs::exists("/usr/include/cups/cups.h"); }

TEST(PrinterSetting, EachFormIsTakenAndAnythingElseStopsTheConfigureStep) {
  if (std::system("command -v cmake >/dev/null 2>&1") != 0) GTEST_SKIP() << "skipped: cmake not installed";
  if (!HaveCups()) GTEST_SKIP() << "skipped: printer setting forms, libcups2-dev not installed";
  BuildDir dir;
  const Configured fresh = Configure(dir.path(), "");
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  const char* kDefault = "Printer: the user's default CUPS destination (QUORVALE_PRINTER=cups:)";
  EXPECT_NE(fresh.output.find(kDefault), std::string::npos)
      << "a build with CUPS prints on the default destination\n" << fresh.output;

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
    const Configured r = Configure(dir.path(), "'-DQUORVALE_PRINTER=" + c.value + "'");
    EXPECT_EQ(r.status, 0) << c.value << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.value << "\n" << r.output;
  }
  for (const char* value : {"", "lp0", "dev/lp0", "cups:two words", "cups:a/b", "ipp://host:631/classes/echo",
                            "ipp://host:631/printers/", "http://host/printers/echo", "CUPS:echo"}) {
    const Configured r = Configure(dir.path(), "'-DQUORVALE_PRINTER=" + std::string(value) + "'");
    EXPECT_NE(r.status, 0) << "[" << value << "]";
    EXPECT_NE(r.output.find("it must be a device path (/dev/lp0, /dev/usb/lp0), cups:NAME"), std::string::npos)
        << "[" << value << "]\n" << r.output;
  }
}

// CMake's own switch makes the library look absent, as on a machine without the package.
TEST(PrinterSetting, WithoutTheClientLibraryTheDefaultIsTheDeviceAndAQueueNamesThePackage) {
  if (std::system("command -v cmake >/dev/null 2>&1") != 0) GTEST_SKIP() << "skipped: cmake not installed";
  BuildDir dir;
  const Configured fresh = Configure(dir.path(), "-DCMAKE_DISABLE_FIND_PACKAGE_Cups=ON");
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  EXPECT_NE(fresh.output.find("Printer: the printer device /dev/lp0"), std::string::npos) << fresh.output;
  for (const char* value : {"cups:", "cups:echo", "ipp://127.0.0.1:631/printers/echo"}) {
    const Configured r =
        Configure(dir.path(), "-DCMAKE_DISABLE_FIND_PACKAGE_Cups=ON '-DQUORVALE_PRINTER=" + std::string(value) + "'");
    EXPECT_NE(r.status, 0) << value;
    EXPECT_NE(r.output.find("apt-get install libcups2-dev"), std::string::npos) << value << "\n" << r.output;
  }
}

}  // namespace
}  // namespace quorvale
