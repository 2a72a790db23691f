/*
 * Drives FileChannel through Open, PutText or PutLine, and Close, and checks the bytes, the error
 * codes and what becomes of a file already under the name. Text gathers in 512-byte blocks that go
 * to the file system one by one, and the result takes the name when Close commits it; after a
 * failed write it is discarded. PosixFileSystem serves the tests on real files in a scratch
 * directory, while ScriptedFileSystem supplies chosen errors and a log of calls. Where a process
 * limit or a deadly signal is needed, a forked child does the writing and the parent inspects the
 * files.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/error_code.h"
#include "channels/file_channel.h"
#include "channels/posix/posix_file_system.h"
#include "channels/scripted_file_system.h"
#include "support/as_root.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

using testing::ReadFileBytes;
using testing::ScopedWorkDir;
using testing::ScriptedFileSystem;
using Log = std::vector<std::string>;

using testing::CodeOf;

// Gives n bytes that run through a to z over and over. 512 is 19 times 26 plus 18, so the second
// block starts at 's' and not at 'a', and a block that is lost, repeated or swapped shows in a
// comparison.
std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

TEST(FileChannelWrite, LinesEndInCarriageReturnAndLineFeedAndNothingFollows) {
  ScopedWorkDir dir;
  PosixFileSystem disk;
  FileChannel channel(disk);
  channel.Open("lines.app");
  channel.PutLine("a");
  channel.PutLine("");
  channel.PutLine("b");
  channel.Close();
  // The whole content is compared, 3 + 2 + 3 = 8 bytes, so an end mark such as byte 26 after the
  // last line would fail here.
  EXPECT_EQ(ReadFileBytes("LINES.APP"), std::string("a\r\n\r\nb\r\n", 8));

  // PutText pieces and a closing PutLine make the same line.
  channel.Open("lines.app");
  channel.PutText("a");
  channel.PutLine("");
  channel.PutLine("");
  channel.PutText("b");
  channel.PutLine("");
  channel.Close();
  EXPECT_EQ(ReadFileBytes("LINES.APP"), std::string("a\r\n\r\nb\r\n", 8));
}

TEST(FileChannelWrite, EveryByteGoesOutAsItIsAndLongLinesStayWhole) {
  ScopedWorkDir dir;
  PosixFileSystem disk;
  FileChannel channel(disk);
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));  // 26 and 0 included
  // With the 256 bytes before it, this line crosses block limits: 256 + 1000 + 2 + 1 makes 1259
  // bytes, two full blocks and 235 more. A line break put in at a block's end would show.
  const std::string longLine = Pattern(1000);
  channel.Open("bytes.bin");
  channel.PutText(all);
  channel.PutLine(longLine);
  channel.PutText(std::string(1, '\x1a'));
  channel.Close();
  EXPECT_EQ(ReadFileBytes("BYTES.BIN"), all + longLine + "\r\n\x1a");
}

TEST(FileChannelWrite, AnEarlierFileKeepsItsContentsUntilTheNewOneIsWhole) {
  ScopedWorkDir dir;
  const std::string old = std::string(2000, 'o');
  { std::ofstream("OLD.APP", std::ios::binary) << old; }
  PosixFileSystem disk;
  FileChannel channel(disk);

  channel.Open("old.app");
  // Of the 600 bytes, 512 have gone to the file system and 88 are still in the buffer when the old
  // file is read below.
  channel.PutText(Pattern(600));  // a first block out
  EXPECT_EQ(ReadFileBytes("OLD.APP"), old) << "an action that fails now leaves the file as it was";
  EXPECT_EQ(testing::FileNames("."), (std::vector<std::string>{"OLD.APP"})) << "nothing under another name";
  channel.Close();
  EXPECT_EQ(ReadFileBytes("OLD.APP"), Pattern(600));
  EXPECT_EQ(testing::FileNames("."), (std::vector<std::string>{"OLD.APP"}));

  // Nothing written: Close still leaves an empty file.
  { std::ofstream("OLD.APP", std::ios::binary | std::ios::trunc) << old; }
  channel.Open("old.app");
  channel.Close();
  EXPECT_EQ(ReadFileBytes("OLD.APP"), "");
}

TEST(FileChannelWrite, TheSystemSeesWholeBlocksAndTheRestAtClose) {
  struct Case {
    std::size_t bytes;
    bool existed;
    Log log;
  };
  // What is left over is written at Close, and no empty write is made when nothing is: 512 bytes
  // give one write, 513 give one of 512 and one of 1. Whether the name existed before makes no
  // difference to the calls.
  const Case cases[] = {
      {0, false, {"open X", "commit"}},
      {1300, false, {"open X", "write 512", "write 512", "write 276", "commit"}},
      {1024, false, {"open X", "write 512", "write 512", "commit"}},
      {512, true, {"open X", "write 512", "commit"}},
      {513, true, {"open X", "write 512", "write 1", "commit"}},
      {0, true, {"open X", "commit"}},
  };
  for (const Case& c : cases) {
    ScriptedFileSystem disk;
    if (c.existed) disk.files["X"] = "old";
    FileChannel channel(disk);
    channel.Open("x");
    channel.PutText(Pattern(c.bytes));
    channel.Close();
    EXPECT_EQ(disk.log, c.log) << c.bytes << (c.existed ? " bytes over an old file" : " bytes");
    EXPECT_EQ(disk.files["X"], Pattern(c.bytes)) << c.bytes;
  }
}

TEST(FileChannelWrite, ADiskThatFillsUpClosesTheChannelAndKeepsTheEarlierFile) {
  struct Case {
    const char* what;
    // The bytes the scripted disk takes before it is full. The first block uses 512, so 700 leaves
    // 188 for the second, a short write, and 512 leaves none. SIZE_MAX leaves the failure to
    // writeError.
    std::size_t room;
    int writeError;
  };
  const Case cases[] = {
      {"short write", 700, 0},     {"no room at all", 512, 0},          {"disk full", SIZE_MAX, ENOSPC},
      {"quota", SIZE_MAX, EDQUOT}, {"file too large", SIZE_MAX, EFBIG},
  };
  for (bool earlier : {true, false}) {
    for (const Case& c : cases) {
      ScriptedFileSystem disk;
      if (earlier) disk.files["FULL.NA"] = "earlier";
      disk.room = c.room;
      FileChannel channel(disk);
      channel.Open("full.na");
      channel.PutText(Pattern(600));  // the first block goes out whole
      // Set only now, so that the failure comes with one block already written and there is
      // something to discard.
      disk.writeError = c.writeError;
      EXPECT_EQ(CodeOf([&] { channel.PutText(Pattern(1000)); }), code::kDiskFull) << c.what;
      EXPECT_FALSE(channel.isOpen()) << c.what;
      EXPECT_EQ(disk.log.back(), "discard") << c.what;
      if (earlier) {
        EXPECT_EQ(disk.files["FULL.NA"], "earlier") << c.what;
      } else {
        EXPECT_EQ(disk.files.count("FULL.NA"), 0u) << c.what << ": no half file under the name";
      }
      // A full disk closes the channel by itself, unlike the refusals tested further down. Later
      // text therefore finds no open file, and Close has nothing left to do and raises nothing.
      EXPECT_EQ(CodeOf([&] { channel.PutLine("more"); }), code::kBadFileNameOrNumber) << c.what;
      EXPECT_EQ(CodeOf([&] { channel.Close(); }), 0) << c.what;
      EXPECT_FALSE(disk.Writing()) << c.what;
    }
  }
}

TEST(FileChannelWrite, ARealDiskThatFillsUpKeepsTheEarlierFile) {
  ScopedWorkDir dir;
  const std::string earlier = "earlier listing\r\n";
  { std::ofstream("FULL.NA", std::ios::binary) << earlier; }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A file size limit stands in for a full disk; without SIGXFSZ ignored it would kill us.
    signal(SIGXFSZ, SIG_IGN);
    // The limit holds for the whole process, and a lowered hard limit cannot be raised again
    // without privilege, so it is set in a child and the later tests are spared it.
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixFileSystem disk;
    FileChannel channel(disk);
    channel.Open("full.na");
    ErrorCode code = CodeOf([&] {
      // Each line is 100 bytes with its ending, 3000 in all. The first block fits under the limit
      // of 1000; the second would end at 1024 and comes out short.
      for (int i = 0; i < 30; ++i) channel.PutLine(std::string(98, static_cast<char>('a' + i)));
    });
    // The verdict travels as the exit status, because an expectation that failed in the child
    // would not be counted in the parent. _exit also keeps the child from unwinding into the test
    // runner.
    _exit(code == code::kDiskFull && !channel.isOpen() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes("FULL.NA"), earlier);
  EXPECT_EQ(testing::FileNames("."), (std::vector<std::string>{"FULL.NA"}));
}

// A real full disk: a small tmpfs of its own, mounted over the test's directory.
TEST(FileChannelWrite, AFullFileSystemKeepsTheEarlierFileAndLeavesNothingElse) {
  RUN_AS_ROOT("mounting a small file system of its own");  // only root may mount one
  ScopedWorkDir dir;
  std::filesystem::create_directory("SMALL");
  if (::mount("tmpfs", "SMALL", "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "skipped: cannot mount a tmpfs here (needs root)";
  // Takes the mount away on each way out of the test, a failed assertion included. It is declared
  // after dir and so destroyed before it, while the scratch directory is still the one
  // current_path gives. It cannot be copied, since a copy would unmount a second time.
  struct Unmount {
    Unmount() = default;
    Unmount(const Unmount&) = delete;
    Unmount& operator=(const Unmount&) = delete;
    ~Unmount() { ::umount2((std::filesystem::current_path() / "SMALL").c_str(), MNT_DETACH); }
  } const unmount;
  const std::string earlier = Pattern(1000);
  { std::ofstream("SMALL/QUORVALE.NA", std::ios::binary) << earlier; }
  PosixFileSystem disk;
  FileChannel channel(disk);
  channel.Open("small/quorvale.na");
  EXPECT_EQ(CodeOf([&] {
              // 1000 lines of 100 bytes make 100000, more than the 65536 the file system holds, so
              // the disk fills before the loop ends.
              for (int i = 0; i < 1000; ++i) channel.PutLine(Pattern(98));
            }),
            code::kDiskFull);
  EXPECT_FALSE(channel.isOpen());
  EXPECT_EQ(ReadFileBytes("SMALL/QUORVALE.NA"), earlier);
  EXPECT_EQ(testing::FileNames("SMALL"), (std::vector<std::string>{"QUORVALE.NA"}));
}

// The process ends between the first block and Close: killed outright, or by a signal with
// its default action.
TEST(FileChannelWrite, AProcessEndedInTheMiddleOfTheFileLeavesTheEarlierOneAsItWas) {
  for (int sig : {SIGKILL, SIGTERM, SIGHUP}) {
    ScopedWorkDir dir;
    const std::string earlier = Pattern(1500);
    { std::ofstream("SMITH.APP", std::ios::binary) << earlier; }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Signal dispositions pass through fork, and an ignored SIGHUP, as under nohup, would let
      // the child live on. For SIGKILL the call fails and changes nothing.
      signal(sig, SIG_DFL);
      PosixFileSystem disk;
      FileChannel channel(disk);
      channel.Open("smith.app");
      channel.PutText(Pattern(1100));  // two blocks out
      ::kill(::getpid(), sig);
      // Reached only if the signal did not end the child; the parent then sees a normal exit and
      // the test fails.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(ReadFileBytes("SMITH.APP"), earlier) << sig;
    // No cleanup code can run after SIGKILL, so this holds only if the unfinished contents never
    // had a visible name in the directory.
    EXPECT_EQ(testing::FileNames("."), (std::vector<std::string>{"SMITH.APP"})) << sig;
  }
}

// The channel stays open, but a file with a block missing never takes the name.
TEST(FileChannelWrite, ARefusedWriteDropsTheBufferAndLeavesTheChannelOpen) {
  struct Case {
    int err;
    ErrorCode code;
  };
  const Case cases[] = {
      {EAGAIN, code::kPermissionDenied},                                       // a lock held by another program
      {ENOLCK, code::kPermissionDenied},    {EROFS, code::kPermissionDenied},  // write-protected
      {EACCES, code::kPathFileAccessError}, {EBADF, code::kPathFileAccessError}, {EIO, code::kDeviceIoError},
      {ENOMEDIUM, code::kDiskNotReady},     {ENXIO, code::kDeviceUnavailable},
  };
  for (const Case& c : cases) {
    ScriptedFileSystem disk;
    disk.files["X"] = "earlier";
    FileChannel channel(disk);
    channel.Open("x");
    // Exactly one block, which stays in the buffer: a full block goes out when another byte
    // arrives. The "z" below sets off the write that is refused.
    channel.PutText(Pattern(512));
    disk.writeError = c.err;
    EXPECT_EQ(CodeOf([&] { channel.PutText("z"); }), c.code) << c.err;
    EXPECT_TRUE(channel.isOpen()) << c.err;
    disk.writeError = 0;
    // The error is cleared by now, so neither this line nor Close meets a new refusal. The discard
    // at the end comes from the block lost earlier, and Close raises nothing for it.
    channel.PutLine("after");
    channel.Close();
    EXPECT_FALSE(channel.isOpen()) << c.err;
    EXPECT_EQ(disk.log.back(), "discard") << c.err;
    EXPECT_EQ(disk.files["X"], "earlier") << c.err;
  }
}

TEST(FileChannelWrite, AFailureDuringCloseStillClosesTheChannelAndKeepsTheEarlierFile) {
  struct Case {
    const char* what;
    int writeError, commitError;
    ErrorCode code;
  };
  const Case cases[] = {
      {"write refused", EACCES, 0, code::kPathFileAccessError},
      {"write locked", EAGAIN, 0, code::kPermissionDenied},
      {"write disk full", ENOSPC, 0, code::kDiskFull},
      {"putting it in place reports a lost write", 0, EIO, code::kDeviceIoError},
      {"putting it in place finds the disk full", 0, ENOSPC, code::kDiskFull},
      {"putting it in place is refused", 0, EACCES, code::kPathFileAccessError},
  };
  for (const Case& c : cases) {
    ScriptedFileSystem disk;
    disk.files["X"] = "old";
    FileChannel channel(disk);
    channel.Open("x");
    // Six bytes with the line ending, far less than a block, so nothing is written before Close. A
    // writeError then strikes the write made inside Close, a commitError the step after it.
    channel.PutLine("text");
    disk.writeError = c.writeError;
    disk.commitError = c.commitError;
    EXPECT_EQ(CodeOf([&] { channel.Close(); }), c.code) << c.what;
    EXPECT_FALSE(channel.isOpen()) << c.what;
    EXPECT_FALSE(disk.Writing()) << c.what;
    EXPECT_EQ(disk.files["X"], "old") << c.what;
    disk.commitError = 0;
    // writeError is left set on purpose of the check: a second Close that tried the write again
    // would raise in the first three rows.
    EXPECT_EQ(CodeOf([&] { channel.Close(); }), 0) << c.what;
  }
}

TEST(FileChannelWrite, AClosedChannelTakesNoTextAndClosesQuietly) {
  ScriptedFileSystem disk;
  FileChannel channel(disk);
  EXPECT_EQ(CodeOf([&] { channel.PutText("x"); }), code::kBadFileNameOrNumber);
  EXPECT_EQ(CodeOf([&] { channel.PutLine(""); }), code::kBadFileNameOrNumber);
  EXPECT_EQ(CodeOf([&] { channel.Close(); }), 0);
  channel.Open("x");
  channel.PutLine("one");
  channel.Close();
  EXPECT_EQ(CodeOf([&] { channel.Close(); }), 0);
  EXPECT_EQ(CodeOf([&] { channel.PutLine("two"); }), code::kBadFileNameOrNumber);
  EXPECT_EQ(disk.files["X"], "one\r\n");
  // The log covers the channel's whole life, so the calls refused before Open and after Close
  // reached the file system with nothing. The one write is "one" and its line ending, 5 bytes.
  EXPECT_EQ(disk.log, (Log{"open X", "write 5", "commit"}));
}

}  // namespace
}  // namespace quorvale
