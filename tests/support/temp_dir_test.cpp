// A test's scratch directory outlives a failure, named, and goes after a pass. Each case runs in
// a child process, so that the failure it records is the child's alone.
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScopedWorkDir;

struct Child {
  fs::path dir;        // the scratch directory the child worked in
  std::string output;  // what it wrote
};

Child RunChild(bool fails, const fs::path& outputFile, const fs::path& dirFile) {
  std::cout.flush();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    {
      ScopedWorkDir dir;
      std::ofstream(dir.path() / "emulator.log") << "what a failure message points to\n";
      std::ofstream(dirFile) << dir.path().string();
      if (fails) ADD_FAILURE() << "failing on purpose";
    }
    std::cerr.flush();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return Child{ReadFileBytes(dirFile), ReadFileBytes(outputFile)};
}

TEST(ScratchDirectory, IsKeptAndNamedAfterAFailureAndRemovedAfterAPass) {
  ScopedWorkDir here;
  const Child failed = RunChild(true, here.path() / "failed.out", here.path() / "failed.dir");
  ASSERT_FALSE(failed.dir.empty());
  EXPECT_TRUE(fs::exists(failed.dir / "emulator.log")) << failed.dir;
  EXPECT_NE(failed.output.find("the failed test's files are kept in " + failed.dir.string() + "\n"), std::string::npos)
      << failed.output;
  fs::remove_all(failed.dir);

  const Child passed = RunChild(false, here.path() / "passed.out", here.path() / "passed.dir");
  ASSERT_FALSE(passed.dir.empty());
  EXPECT_FALSE(fs::exists(passed.dir)) << passed.dir;
  EXPECT_EQ(passed.output.find("kept in"), std::string::npos) << passed.output;
}

}  // namespace
}  // namespace quorvale
