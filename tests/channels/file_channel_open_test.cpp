#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "base/error_code.h"
#include "channels/file_channel.h"
#include "channels/posix/posix_file_system.h"
#include "channels/scripted_file_system.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

using testing::ScopedWorkDir;
using testing::ScriptedFileSystem;
namespace fs = std::filesystem;

// The code Open raised, or 0 when it opened the channel.
ErrorCode OpenCode(FileChannel& channel, const std::string& name) {
  return testing::CodeOf([&] { channel.Open(name); });
}

// Every name below the working directory, directories ending in "/".
std::set<std::string> Listing(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    names.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
  return names;
}

struct NameCase {
  std::string name;
  ErrorCode code;       // 0: opened
  std::string created;  // the file that appears, for names that open
};

TEST(FileChannelOpen, NamesBecomePathsOrAreRefusedOnARealDisk) {
  const NameCase cases[] = {
      {"abc.app", 0, "ABC.APP"},
      {"van dyke.app", 0, "VAN DYKE.APP"},
      {"Smith.APP", 0, "SMITH.APP"},
      {"noext", 0, "NOEXT"},
      {"sub\\abc.app", 0, "SUB/ABC.APP"},
      {"sub/abc.app", 0, "SUB/ABC.APP"},
      {"a.b\\c.d", 0, "A.B/C.D"},  // dots in a directory part do not count
      {"-_~!@#$%^&(){}'`.x", 0, "-_~!@#$%^&(){}'`.X"},
      // Code page 437 letters stay as typed (no folding above z) and reach the disk as UTF-8.
      {"caf\x82.app", 0, "CAF\xc3\xa9.APP"},
      {"\x84\x8e.app", 0, "\xc3\xa4\xc3\x84.APP"},
      {"", code::kBadFileNameOrNumber, ""},
      {"St.John.APP", code::kBadFileName, ""},
      {"a..app", code::kBadFileName, ""},
      {"a*.APP", code::kBadFileName, ""},
      {"a?.APP", code::kBadFileName, ""},
      {"a;b.app", code::kBadFileName, ""},
      {"say\"hi\".app", code::kBadFileName, ""},
      {"tab\there.app", code::kBadFileName, ""},
      {std::string("nul\0.app", 8), code::kBadFileName, ""},
      {"\x1f.app", code::kBadFileName, ""},
      {"missing\\abc.app", code::kPathNotFound, ""},
      {"missing/deeper/abc.app", code::kPathNotFound, ""},
      {"plain.txt\\abc.app", code::kPathNotFound, ""},  // a file where a directory should be
      {"dir.app", code::kPathFileAccessError, ""},      // a directory of that name
      {"sub\\", code::kBadFileName, ""},                // no file part
      {std::string(300, 'n') + ".app", code::kBadFileName, ""},
  };
  for (const NameCase& c : cases) {
    ScopedWorkDir dir;
    fs::create_directory("SUB");
    fs::create_directory("A.B");
    fs::create_directory("DIR.APP");
    { std::ofstream("PLAIN.TXT") << "x"; }
    const std::set<std::string> before = Listing(dir.path());

    PosixFileSystem disk;
    FileChannel channel(disk);
    EXPECT_EQ(OpenCode(channel, c.name), c.code) << c.name;
    EXPECT_EQ(channel.isOpen(), c.code == 0) << c.name;
    channel.Close();

    std::set<std::string> expected = before;
    if (!c.created.empty()) expected.insert(c.created);
    EXPECT_EQ(Listing(dir.path()), expected) << c.name;
    if (!c.created.empty()) {
      EXPECT_EQ(fs::file_size(c.created), 0u) << c.name;
    }
  }
}

TEST(FileChannelOpen, EachOfTheRefusedCharactersGivesBadFileName) {
  ScopedWorkDir dir;
  PosixFileSystem disk;
  FileChannel channel(disk);
  for (char c : std::string("\"+,:;<=>[]|*?")) {
    EXPECT_EQ(OpenCode(channel, std::string("a") + c + "b.app"), code::kBadFileName) << c;
    EXPECT_EQ(OpenCode(channel, std::string(1, c)), code::kBadFileName) << c;
  }
  for (int c = 1; c < 32; ++c) EXPECT_EQ(OpenCode(channel, "x" + std::string(1, char(c))), code::kBadFileName) << c;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileChannelOpen, ASecondOpenIsRefusedAndLeavesTheFirstFileOpen) {
  ScopedWorkDir dir;
  PosixFileSystem disk;
  FileChannel channel(disk);
  channel.Open("first.app");
  EXPECT_EQ(OpenCode(channel, "second.app"), code::kFileAlreadyOpen);
  // The name rules come first, the empty name before everything.
  EXPECT_EQ(OpenCode(channel, "bad*.app"), code::kBadFileName);
  EXPECT_EQ(OpenCode(channel, ""), code::kBadFileNameOrNumber);
  EXPECT_EQ(OpenCode(channel, "first.app"), code::kFileAlreadyOpen);
  channel.PutLine("one");
  channel.Close();
  EXPECT_FALSE(fs::exists("SECOND.APP"));
  EXPECT_EQ(testing::ReadFileBytes("FIRST.APP"), "one\r\n");
  // Closed, it opens again.
  EXPECT_EQ(OpenCode(channel, "second.app"), 0);
  EXPECT_EQ(channel.path(), "SECOND.APP");
}

TEST(FileChannelOpen, ANewFileGetsOrdinaryPermissions) {
  ScopedWorkDir dir;
  mode_t old = umask(022);
  PosixFileSystem disk;
  FileChannel channel(disk);
  channel.Open("perm.app");
  channel.Close();
  umask(old);
  EXPECT_EQ(fs::status("PERM.APP").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Root walks past mode bits, so tests of them run their part in a child that has given up
// root first. The child's exit status, or kNoRootless when root could not be given up.
constexpr int kNoRootless = 2;
int ExitStatusWithoutRoot(const std::function<int()>& part) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(kNoRootless);
    _exit(part());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A umask that takes the owner's write away must not leave a file the program cannot write:
// the first run writes it, and so does the next one.
TEST(FileChannelOpen, ANewFileUnderAUmaskWithoutOwnerWriteIsWrittenInThisRunAndTheNext) {
  ScopedWorkDir dir;
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
  }
  const int status = ExitStatusWithoutRoot([] {
    umask(0277);
    PosixFileSystem disk;
    int failed = 0;
    for (const char* text : {"first run", "next run"}) {
      FileChannel channel(disk);
      if (OpenCode(channel, "umask.app") != 0) failed |= 4;
      const ErrorCode written = testing::CodeOf([&] {
        channel.PutLine(text);
        channel.Close();
      });
      if (written != 0) failed |= 8;
    }
    return failed;
  });
  if (status == kNoRootless) GTEST_SKIP() << "skipped: cannot give up root here";
  ASSERT_GE(status, 0);
  EXPECT_EQ(status & 4, 0) << "opening";
  EXPECT_EQ(status & 8, 0) << "writing";
  EXPECT_EQ(testing::ReadFileBytes("UMASK.APP"), "next run\r\n");
  EXPECT_EQ(fs::status("UMASK.APP").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A read-only file, and a read-only directory to create a file in, on a real disk.
TEST(FileChannelOpen, ReadOnlyFilesAndDirectoriesGiveAccessErrorAndStayUnchanged) {
  ScopedWorkDir dir;
  { std::ofstream("LOCKED.APP", std::ios::binary) << "old contents\r\n"; }
  fs::create_directory("RO");
  chmod("LOCKED.APP", 0444);
  chmod("RO", 0555);
  chmod(dir.path().c_str(), 0755);

  const int status = ExitStatusWithoutRoot([] {
    PosixFileSystem disk;
    FileChannel channel(disk);
    const bool file = OpenCode(channel, "locked.app") == code::kPathFileAccessError && !channel.isOpen();
    const bool directory = OpenCode(channel, "ro\\new.app") == code::kPathFileAccessError && !channel.isOpen();
    return (file ? 0 : 4) | (directory ? 0 : 8);
  });
  if (status == kNoRootless) GTEST_SKIP() << "skipped: cannot give up root here";
  ASSERT_GE(status, 0);
  EXPECT_EQ(status & 4, 0) << "read-only file";
  EXPECT_EQ(status & 8, 0) << "read-only directory";
  EXPECT_EQ(testing::ReadFileBytes("LOCKED.APP"), "old contents\r\n");
  EXPECT_TRUE(fs::is_empty("RO"));
}

// Conditions a test cannot make a real disk show (root ignores mode bits), through a file
// system that fails on request. The file the test starts with must be left as it was.
struct ConditionCase {
  const char* what;
  bool exists;
  int openError;
  int createError;
  ErrorCode code;
};

TEST(FileChannelOpen, SystemRefusalsGiveTheirCodes) {
  const ConditionCase cases[] = {
      {"read-only file", true, EACCES, 0, code::kPathFileAccessError},
      {"not permitted", true, EPERM, 0, code::kPathFileAccessError},
      {"a directory", true, EISDIR, 0, code::kPathFileAccessError},
      {"locked by another program", true, EAGAIN, 0, code::kPermissionDenied},
      {"busy program file", true, ETXTBSY, 0, code::kPermissionDenied},
      {"busy", true, EBUSY, 0, code::kPermissionDenied},
      {"write-protected disk", true, EROFS, 0, code::kPermissionDenied},
      {"no handles left in the process", true, EMFILE, 0, code::kTooManyFiles},
      {"no handles left in the system", true, ENFILE, 0, code::kTooManyFiles},
      {"name too long for the system", true, ENAMETOOLONG, 0, code::kBadFileName},
      {"a file as directory part", true, ENOTDIR, 0, code::kPathNotFound},
      {"no medium", true, ENOMEDIUM, 0, code::kDiskNotReady},
      {"unreadable medium", true, EMEDIUMTYPE, 0, code::kDiskMediaError},
      {"drive gone", true, ENODEV, 0, code::kDeviceUnavailable},
      {"disk error", true, EIO, 0, code::kDeviceIoError},
      {"directory full", false, 0, ENOSPC, code::kTooManyFiles},
      {"directory quota", false, 0, EDQUOT, code::kTooManyFiles},
      {"directory missing", false, 0, ENOENT, code::kPathNotFound},
      {"create refused", false, 0, EACCES, code::kPathFileAccessError},
      {"create not permitted", false, 0, EPERM, code::kPathFileAccessError},
      {"create on a write-protected disk", false, 0, EROFS, code::kPermissionDenied},
      {"no handle to create with", false, 0, EMFILE, code::kTooManyFiles},
      {"create fails otherwise", false, 0, EXDEV, code::kTooManyFiles},
      {"a link that leads to no file", true, ENOENT, 0, code::kFileNotFound},
  };
  for (const ConditionCase& c : cases) {
    ScriptedFileSystem disk;
    if (c.exists) disk.files["X.APP"] = "old contents";
    disk.openError = c.openError;
    disk.createError = c.createError;
    FileChannel channel(disk);
    EXPECT_EQ(OpenCode(channel, "x.app"), c.code) << c.what;
    EXPECT_FALSE(channel.isOpen()) << c.what;
    if (c.exists) {
      EXPECT_EQ(disk.files["X.APP"], "old contents") << c.what;
    }
    // Nothing half-open is left behind: the channel opens the next time round.
    EXPECT_FALSE(disk.Writing()) << c.what;
    disk.openError = 0;
    disk.createError = 0;
    EXPECT_EQ(OpenCode(channel, "x.app"), 0) << c.what;
  }
}

TEST(FileChannelOpen, AFileCreatedByAnotherProgramMeanwhileIsReplaced) {
  ScopedWorkDir dir;
  PosixFileSystem disk;
  FileChannel channel(disk);
  channel.Open("race.app");
  { std::ofstream("RACE.APP", std::ios::binary) << "theirs"; }
  channel.PutText("ours");
  channel.Close();
  EXPECT_EQ(testing::ReadFileBytes("RACE.APP"), "ours");
  EXPECT_EQ(testing::FileNames("."), (std::vector<std::string>{"RACE.APP"}));
}

// What takes the name on a real disk: a symbolic link stays and the file it leads to gets the
// new contents; a hard link is two names of one file, and only the one written gets the new
// file (the other keeps the earlier contents); the earlier file's mode stays.
TEST(FileChannelOpen, TheNewFileTakesTheEarlierOnesPlaceWithItsModeAndThroughALink) {
  ScopedWorkDir dir;
  fs::create_directory("keep");
  { std::ofstream("keep/target.txt", std::ios::binary) << "earlier"; }
  fs::create_symlink("keep/target.txt", "LINK.APP");
  { std::ofstream("HARD.APP", std::ios::binary) << "earlier"; }
  fs::create_hard_link("HARD.APP", "keep/other-name");
  { std::ofstream("MODE.APP", std::ios::binary) << "earlier"; }
  chmod("MODE.APP", 0640);
  PosixFileSystem disk;
  FileChannel channel(disk);
  for (const char* name : {"link.app", "hard.app", "mode.app"}) {
    channel.Open(name);
    channel.PutLine(name);
    channel.Close();
  }
  EXPECT_TRUE(fs::is_symlink("LINK.APP"));
  EXPECT_EQ(testing::ReadFileBytes("keep/target.txt"), "link.app\r\n");
  EXPECT_EQ(testing::ReadFileBytes("HARD.APP"), "hard.app\r\n");
  EXPECT_EQ(testing::ReadFileBytes("keep/other-name"), "earlier");
  EXPECT_EQ(testing::ReadFileBytes("MODE.APP"), "mode.app\r\n");
  EXPECT_EQ(fs::status("MODE.APP").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(testing::FileNames("."), (std::vector<std::string>{"HARD.APP", "LINK.APP", "MODE.APP", "keep"}));
  EXPECT_EQ(testing::FileNames("keep"), (std::vector<std::string>{"other-name", "target.txt"}));
}

}  // namespace
}  // namespace quorvale
