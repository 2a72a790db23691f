// The tree configures for what it needs and no more: without Google Benchmark the tests are
// still built, only the benchmarks are left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/shell_command.h"

namespace quorvale {
namespace {

using testing::Quoted;
using testing::RunCommand;

TEST(Configure, WithoutGoogleBenchmarkTheTestsAreStillBuilt) {
  if (!testing::HaveCommand("cmake")) GTEST_SKIP() << "skipped: cmake not installed";
  testing::ScratchDir build("quorvale-configure");
  ASSERT_FALSE(build.path().empty());

  const testing::CommandResult configure =
      RunCommand("cmake -S " + Quoted(QUORVALE_SOURCE_DIR) + " -B " + Quoted(build.path()) +
                 " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON");
  ASSERT_EQ(configure.status, 0) << configure.output;

  const testing::CommandResult targets = RunCommand("cmake --build " + Quoted(build.path()) + " --target help");
  ASSERT_EQ(targets.status, 0) << targets.output;
  EXPECT_NE(targets.output.find("quorvale_tests"), std::string::npos) << targets.output;
  EXPECT_EQ(targets.output.find("quorvale_bench"), std::string::npos) << targets.output;
}

}  // namespace
}  // namespace quorvale
