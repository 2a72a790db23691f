// Installing the build puts the program and its manual page where a user finds them, and the
// page renders.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int raw = pclose(pipe);
  result.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  return result;
}

bool HaveCommand(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null").status == 0;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A prefix directory of its own, removed afterwards.
class InstallPrefix {
 public:
  InstallPrefix() {
    std::string pattern = (fs::temp_directory_path() / "quorvale-install-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~InstallPrefix() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(Install, PutsTheProgramAndTheManualPageUnderThePrefix) {
  if (!HaveCommand("cmake")) GTEST_SKIP() << "skipped: cmake not installed";
  if (!HaveCommand("man")) GTEST_SKIP() << "skipped: man not installed";

  const fs::path buildDir = fs::path(QUORVALE_BINARY).parent_path();
  InstallPrefix prefix;
  ASSERT_FALSE(prefix.path().empty());

  CommandResult install = RunCommand("cmake --install " + Quoted(buildDir) + " --prefix " + Quoted(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.output;

  const fs::path binary = prefix.path() / "bin" / "quorvale";
  const fs::path page = prefix.path() / "share" / "man" / "man1" / "quorvale.1";
  ASSERT_TRUE(fs::exists(binary)) << install.output;
  EXPECT_EQ(access(binary.c_str(), X_OK), 0) << "the installed program is not executable";
  ASSERT_TRUE(fs::exists(page)) << "no manual page installed (re-run the configure step after adding doc/):\n"
                                << install.output;
  // A page added or changed since the last configure is installed as it is now.
  EXPECT_EQ(testing::ReadFileBytes(page), testing::ReadFileBytes(fs::path(QUORVALE_SOURCE_DIR) / "doc" / "quorvale.1"));

  CommandResult man = RunCommand("MANWIDTH=80 man -P cat -l " + Quoted(page));
  ASSERT_EQ(man.status, 0) << man.output;
  EXPECT_NE(man.output.find("QUORVALE(1)"), std::string::npos) << man.output;
  EXPECT_NE(man.output.find("application generator"), std::string::npos) << "no NAME line:\n" << man.output;
}

}  // namespace
}  // namespace quorvale
