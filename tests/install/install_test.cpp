// Installing the build puts the program and its manual page where a user finds them, and the
// page renders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

using testing::CommandResult;
using testing::HaveCommand;
using testing::Quoted;
using testing::RunCommand;

TEST(Install, PutsTheProgramAndTheManualPageUnderThePrefix) {
  if (!HaveCommand("cmake")) GTEST_SKIP() << "skipped: cmake not installed";
  if (!HaveCommand("man")) GTEST_SKIP() << "skipped: man not installed";

  const fs::path buildDir = fs::path(QUORVALE_BINARY).parent_path();
  testing::ScratchDir prefix("quorvale-install");
  ASSERT_FALSE(prefix.path().empty());

  CommandResult install = RunCommand("cmake --install " + Quoted(buildDir) + " --prefix " + Quoted(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.output;

  const fs::path binary = prefix.path() / "bin" / "quorvale";
  const fs::path page = prefix.path() / "share" / "man" / "man1" / "quorvale.1";
  ASSERT_TRUE(fs::exists(binary)) << install.output;
  EXPECT_EQ(access(binary.c_str(), X_OK), 0) << "the installed program is not executable";
  ASSERT_TRUE(fs::exists(page)) << "no manual page installed (re-run the configure step after adding docs/):\n"
                                << install.output;
  // A page added or changed since the last configure is installed as it is now.
  EXPECT_EQ(testing::ReadFileBytes(page),
            testing::ReadFileBytes(fs::path(QUORVALE_SOURCE_DIR) / "docs" / "quorvale.1"));

  CommandResult man = RunCommand("MANWIDTH=80 man -P cat -l " + Quoted(page));
  ASSERT_EQ(man.status, 0) << man.output;
  EXPECT_NE(man.output.find("QUORVALE(1)"), std::string::npos) << man.output;
  EXPECT_NE(man.output.find("application generator"), std::string::npos) << "no NAME line:\n" << man.output;
}

}  // namespace
}  // namespace quorvale
