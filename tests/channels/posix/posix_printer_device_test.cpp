/*
 * Runs PosixPrinterDevice against files, pipes and special devices in place of a printer, mostly
 * through a ListingChannel so that the resulting error codes are checked too. The device opens an
 * existing path without creating it, takes one byte at a time, and waits for a stalled reader no
 * longer than the time given to its constructor. Pipes need their reading end opened first,
 * because the device cannot open one without a reader.
 */
#include "channels/posix/posix_printer_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/error_code.h"
#include "channels/listing_channel.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

using namespace std::chrono_literals;
using testing::ReadFileBytes;
using testing::ScopedWorkDir;
namespace fs = std::filesystem;

ErrorCode PrintCode(ListingChannel& channel, const std::string& text) {
  return testing::CodeOf([&] { channel.PutLine(text); });
}

// Writing to a pipe without a reader raises SIGPIPE; the program ignores it, and so do these tests.
class IgnoringSigpipe {
 public:
  // signal returns the handler it replaces, which the destructor puts back, so the change ends
  // with the test.
  IgnoringSigpipe() : old_(signal(SIGPIPE, SIG_IGN)) {}
  // A copy would restore the old handler when it is destroyed, while the first object still counts
  // on SIGPIPE being ignored.
  IgnoringSigpipe(const IgnoringSigpipe&) = delete;
  IgnoringSigpipe& operator=(const IgnoringSigpipe&) = delete;
  ~IgnoringSigpipe() { signal(SIGPIPE, old_); }

 private:
  void (*old_)(int);
};

TEST(PosixPrinterDevice, ARegularFileStandingInGetsExactlyTheBytes) {
  ScopedWorkDir dir;
  { std::ofstream("printer"); }
  PosixPrinterDevice device((dir.path() / "printer").string(), 200ms);
  ListingChannel channel(device);
  channel.PutLine("");
  channel.PutLine("Echo list");
  channel.PutLine(std::string(80, '-'));
  channel.Disconnect();
  // The 80 dashes fill the line, so an inserted line end comes before the line's own.
  const std::string once = "\r\nEcho list\r\n" + std::string(80, '-') + "\r\n\r\n";
  EXPECT_EQ(ReadFileBytes("printer"), once);
  EXPECT_LT(device.Status(), 0);  // closed
  // A new connection adds to what the printer already has.
  channel.PutLine("again");
  channel.Disconnect();
  EXPECT_EQ(ReadFileBytes("printer"), once + "again\r\n");
}

// /dev/full opens but refuses each byte with ENOSPC, so its failure comes from writing; the last
// three paths already fail at opening. A pipe without a reader gives ENXIO only to a non-blocking
// open, as a blocking one would wait for a reader.
TEST(PosixPrinterDevice, StandInsThatFailGiveThePrinterCodes) {
  ScopedWorkDir dir;
  fs::create_directory("a-directory");
  ASSERT_EQ(mkfifo("no-reader", 0600), 0);
  struct Case {
    std::string path;
    ErrorCode code;
  };
  const Case cases[] = {
      {"/dev/full", code::kOutOfPaper},
      {"/dev/null", 0},
      {(dir.path() / "missing").string(), code::kDeviceUnavailable},
      {(dir.path() / "a-directory").string(), code::kDeviceUnavailable},
      {(dir.path() / "no-reader").string(), code::kDeviceUnavailable},
  };
  for (const Case& c : cases) {
    PosixPrinterDevice device(c.path, 200ms);
    ListingChannel channel(device);
    EXPECT_EQ(PrintCode(channel, "abc"), c.code) << c.path;
    // The failure leaves no state that changes the outcome: the second line meets the same
    // condition and gets the same code.
    EXPECT_EQ(PrintCode(channel, "def"), c.code) << c.path << ", second line";
  }
  EXPECT_FALSE(fs::exists(dir.path() / "missing")) << "a missing printer must not become a file";
}

// A printer that is not there gives 68 and stays unconnected, so each line looks for it again:
// once it is there, the next line reaches it.
TEST(PosixPrinterDevice, AMissingPrinterIsLookedForAgainByEveryLine) {
  ScopedWorkDir dir;
  PosixPrinterDevice device((dir.path() / "lp").string(), 200ms);
  ListingChannel channel(device);
  EXPECT_EQ(PrintCode(channel, "one"), code::kDeviceUnavailable);
  EXPECT_EQ(PrintCode(channel, "two"), code::kDeviceUnavailable);
  EXPECT_FALSE(channel.connected());
  { std::ofstream("lp"); }
  EXPECT_EQ(PrintCode(channel, "three"), 0);
  EXPECT_TRUE(channel.connected());
  channel.Disconnect();
  // The refused lines are not saved up, so only "three" arrives.
  EXPECT_EQ(ReadFileBytes("lp"), "three\r\n");
}

TEST(PosixPrinterDevice, AStandInThatNeverTakesMoreIsGivenUpAtTheDeadline) {
  ScopedWorkDir dir;
  ASSERT_EQ(mkfifo("stalled", 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer that does not exist yet.
  int reader = open("stalled", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);  // a small pipe fills quickly
  PosixPrinterDevice device((dir.path() / "stalled").string(), 150ms);
  ListingChannel channel(device);

  const std::string line = std::string(60, 'x');
  ErrorCode code = 0;
  std::size_t lines = 0;
  auto start = std::chrono::steady_clock::now();
  // The count stops the loop if the pipe never fills up.
  while (code == 0 && lines < 100000) {
    code = PrintCode(channel, line);
    ++lines;
  }
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(code, code::kDeviceTimeout);
  // The lower bound shows that the last byte was given its full waiting time, the upper one that
  // the wait is not repeated for byte after byte.
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 2s);

  // What went into the pipe is exactly what the channel counted as printed.
  std::string taken(1 << 20, '\0');
  ssize_t n = read(reader, taken.data(), taken.size());
  ASSERT_GT(n, 0);
  taken.resize(static_cast<std::size_t>(n));
  std::string expected;
  // The last line counted is the one that failed, so one fewer is complete. If 4096 bytes went in,
  // 66 lines of 62 bytes make 4092, and the 67th stops at column 4.
  for (std::size_t i = 0; i + 1 < lines; ++i) expected += line + "\r\n";
  ASSERT_GE(taken.size(), expected.size());
  EXPECT_EQ(taken.substr(0, expected.size()), expected);
  EXPECT_EQ(taken.substr(expected.size()), line.substr(0, static_cast<std::size_t>(channel.column())));
  close(reader);
}

// "one" fits into the pipe unread. Once the only reader is closed, the next byte fails with EPIPE,
// which is a fault and drops the connection. The line after that has to open the pipe again and
// fails there instead, hence the different code.
TEST(PosixPrinterDevice, AStandInWhoseReaderWentAwayIsAFaultAndReconnects) {
  IgnoringSigpipe ignoring;
  ScopedWorkDir dir;
  ASSERT_EQ(mkfifo("gone", 0600), 0);
  int reader = open("gone", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PosixPrinterDevice device((dir.path() / "gone").string(), 200ms);
  ListingChannel channel(device);
  channel.PutLine("one");
  close(reader);
  EXPECT_EQ(PrintCode(channel, "two"), code::kDeviceFault);
  EXPECT_FALSE(channel.connected());
  // Nobody reads any more, so the next line finds no printer.
  EXPECT_EQ(PrintCode(channel, "three"), code::kDeviceUnavailable);
}

TEST(PosixPrinterDevice, AClosedDeviceRefusesBytesAndHasNoStatus) {
  PosixPrinterDevice device("/dev/null", 100ms);
  EXPECT_EQ(device.WriteByte('x'), -EBADF);
  EXPECT_EQ(device.Status(), -EBADF);
  ASSERT_EQ(device.Open(), 0);
  // Opening an open device succeeds and changes nothing for the caller.
  EXPECT_EQ(device.Open(), 0);
  EXPECT_EQ(device.WriteByte('x'), 1);
  EXPECT_LT(device.Status(), 0);  // /dev/null is no printer: it has no status to give
  device.Close();
  // A second Close is harmless and leaves the device closed.
  device.Close();
  EXPECT_EQ(device.WriteByte('x'), -EBADF);
}

}  // namespace
}  // namespace quorvale
