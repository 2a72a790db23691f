/*
 * Checks how ListingChannel sends lines to a printer byte by byte while counting columns, against
 * a fake printer that records bytes and calls. PutLine opens the device if it is not connected,
 * lets it begin a line, then sends the text and its line end. The column outlives a failed line,
 * so the next line carries on where the printing stopped. Device answers become error codes, and
 * an answer meaning that the device is gone also drops the connection, which the next line then
 * makes again.
 */
#include "channels/listing_channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/error_code.h"
#include "support/failure_code.h"
#include "support/fake_printer.h"

namespace quorvale {
namespace {

using testing::FakePrinter;

// Gives 0 for a line that went through, so the same comparison serves success and failure.
ErrorCode PrintCode(ListingChannel& channel, const std::string& text) {
  return testing::CodeOf([&] { channel.PutLine(text); });
}

// Takes `count` bytes, then answers every further byte with `result`.
void FailAfter(FakePrinter& printer, std::size_t count, int result) {
  // 1 means the byte was taken; 0 or a negative errno means it was not. Both values are captured
  // by copy because the printer calls this after FailAfter has returned.
  printer.onWrite = [count, result](std::size_t index, std::uint8_t) { return index < count ? 1 : result; };
}

std::string X(std::size_t n) { return std::string(n, 'x'); }

// The 80th character brings a line end at once, without waiting for an 81st, and the line's own
// end follows it; hence 80 characters are followed by an empty printed line. Control characters do
// not add to the count, and a backspace lowers it: 79 - 1 + "yz" makes 80 again. At column 0 it
// must not go below zero, or the 80 characters after it would count as 78.
TEST(ListingChannelLines, EachLineIsPrintedWithTheEightyColumnRule) {
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"the empty line", "", "\r\n"},
      {"a short line", "Echo list", "Echo list\r\n"},
      {"79 characters", X(79), X(79) + "\r\n"},
      {"80 characters and an empty printed line", X(80), X(80) + "\r\n\r\n"},
      {"81 characters go on", X(81), X(80) + "\r\nx\r\n"},
      {"160 characters", X(160), X(80) + "\r\n" + X(80) + "\r\n\r\n"},
      {"a carriage return brings its line feed", "ab\rcd", "ab\r\ncd\r\n"},
      {"the carriage return starts the count again", X(70) + "\r" + X(75), X(70) + "\r\n" + X(75) + "\r\n"},
      {"a line feed alone does not count", X(79) + "\ny", X(79) + "\ny\r\n\r\n"},
      {"a tab or bell does not count", X(79) + "\t\ay", X(79) + "\t\ay\r\n\r\n"},
      {"a backspace takes one back", X(80 - 1) + "\b" + "yz", X(79) + "\byz\r\n\r\n"},
      {"a backspace at column 0 stays", "\b\b" + X(80), "\b\b" + X(80) + "\r\n\r\n"},
      {"bytes above 127 are characters", std::string(80, '\xdb'), std::string(80, '\xdb') + "\r\n\r\n"},
      {"26 goes out as it is", "\x1a", "\x1a\r\n"},
  };
  for (const Case& c : cases) {
    FakePrinter printer;
    ListingChannel channel(printer);
    EXPECT_EQ(PrintCode(channel, c.text), 0) << c.what;
    EXPECT_EQ(printer.printed, c.printed) << c.what;
    // The line's own end resets the count, also where an inserted line end has just done so.
    EXPECT_EQ(channel.column(), 0) << c.what;
  }
}

// The connection is made by the first PutLine and shared by the later ones. Disconnect on a
// channel that never connected does not reach the device.
TEST(ListingChannelLines, TheFirstLineConnectsAndDisconnectSendsNothing) {
  FakePrinter printer;
  ListingChannel channel(printer);
  EXPECT_FALSE(channel.connected());
  channel.Disconnect();
  EXPECT_EQ(printer.closes, 0);
  channel.PutLine("");
  channel.PutLine("two");
  EXPECT_TRUE(channel.connected());
  EXPECT_EQ(printer.opens, 1);
  channel.Disconnect();
  EXPECT_FALSE(channel.connected());
  EXPECT_EQ(printer.closes, 1);
  EXPECT_EQ(printer.printed, "\r\ntwo\r\n");
}

// The bytes after the failing one are dropped, not kept for later: "fgh" never appears. No line
// end is sent either, so the column stays at 5 and the next line joins on there.
TEST(ListingChannelFailures, AFailedByteLeavesTheLineOpenForTheNextOne) {
  FakePrinter printer;
  ListingChannel channel(printer);
  FailAfter(printer, 5, -ENOSPC);
  EXPECT_EQ(PrintCode(channel, "abcdefgh"), code::kOutOfPaper);
  EXPECT_EQ(printer.printed, "abcde");
  EXPECT_EQ(channel.column(), 5);
  EXPECT_TRUE(channel.connected());
  printer.onWrite = nullptr;
  channel.PutLine("XYZ");
  EXPECT_EQ(printer.printed, "abcdeXYZ\r\n");
  EXPECT_EQ(printer.opens, 1);
}

// The whole new line is measured against the room left. At column 70, ten characters fill the line
// to 80 and so bring the extra line end, while eleven would make 81 and get a line end in front.
// An empty line has nothing to fit and simply ends the open one.
TEST(ListingChannelFailures, ALineThatNoLongerFitsStartsOnAPrintedLineOfItsOwn) {
  struct Case {
    const char* what;
    std::size_t failAt;  // the byte that fails, counted from the first of the first line
    std::string first, second;
    std::string printed;
  };
  const Case cases[] = {
      {"fits behind exactly", 70, X(75), std::string(10, 'y'), X(70) + std::string(10, 'y') + "\r\n\r\n"},
      {"one too many", 70, X(75), std::string(11, 'y'), X(70) + "\r\n" + std::string(11, 'y') + "\r\n"},
      {"the empty line only ends it", 70, X(75), "", X(70) + "\r\n"},
      {"the failed line end", 3, "abc", "d", "abcd\r\n"},
      {"a failed line feed after its carriage return", 4, "abc", "d", "abc\rd\r\n"},
      {"at 80 the inserted line end failed", 80, X(80), "y", X(80) + "\r\ny\r\n"},
  };
  for (const Case& c : cases) {
    FakePrinter printer;
    ListingChannel channel(printer);
    FailAfter(printer, c.failAt, -EIO);
    EXPECT_EQ(PrintCode(channel, c.first), code::kDeviceFault) << c.what;
    // The printer takes everything again, so the first line's leftover state alone decides how the
    // second is printed.
    printer.onWrite = nullptr;
    EXPECT_EQ(PrintCode(channel, c.second), 0) << c.what;
    EXPECT_EQ(printer.printed, c.printed) << c.what;
  }
}

// The answer to the failing byte picks the code, and for -EIO and 0 the status can refine it: 0x38
// turns both into out of paper. Without a usable status, -EIO stays a fault and 0 a timeout.
TEST(ListingChannelFailures, EachPrinterConditionGivesItsCode) {
  constexpr int kNoStatus = -ENOTTY;
  constexpr int kReady = 0x90 | 0x18;
  struct Case {
    const char* what;
    int result;  // what the device answers for the failing byte
    int status;
    ErrorCode code;
    // True for the answers that mean the device is gone. With the others the connection is kept
    // and the next line uses it.
    bool reconnects;
  };
  const Case cases[] = {
      {"out of paper", -ENOSPC, kNoStatus, code::kOutOfPaper, false},
      {"off-line or fault", -EIO, kNoStatus, code::kDeviceFault, false},
      {"a fault whose status says paper out", -EIO, 0x38, code::kOutOfPaper, false},
      {"a fault with a ready status", -EIO, kReady, code::kDeviceFault, false},
      {"busy past the deadline, no status", 0, kNoStatus, code::kDeviceTimeout, false},
      {"busy and out of paper", 0, 0x38, code::kOutOfPaper, false},
      {"busy and off-line", 0, 0x08, code::kDeviceFault, false},
      {"busy and signalling an error", 0, 0x10, code::kDeviceFault, false},
      {"busy and otherwise ready", 0, kReady, code::kDeviceTimeout, false},
      {"timed out", -ETIMEDOUT, kNoStatus, code::kDeviceTimeout, false},
      {"switched off while open", -ENODEV, kNoStatus, code::kDeviceFault, true},
      {"unplugged while open", -ENXIO, kNoStatus, code::kDeviceFault, true},
      {"the pipe lost its reader", -EPIPE, kNoStatus, code::kDeviceFault, true},
      {"refused without a condition", -EACCES, kNoStatus, code::kDeviceUnavailable, false},
      {"file too large", -EFBIG, kNoStatus, code::kDeviceIoError, false},
      {"anything else", -EBADF, kNoStatus, code::kDeviceIoError, false},
  };
  for (const Case& c : cases) {
    FakePrinter printer;
    printer.status = c.status;
    ListingChannel channel(printer);
    FailAfter(printer, 2, c.result);
    EXPECT_EQ(PrintCode(channel, "abcd"), c.code) << c.what;
    EXPECT_EQ(channel.connected(), !c.reconnects) << c.what;
    printer.onWrite = nullptr;
    channel.PutLine("e");
    EXPECT_EQ(printer.opens, c.reconnects ? 2 : 1) << c.what;
    // "cd" is lost, and "e" follows "ab" directly, even when it goes out over a new connection.
    EXPECT_EQ(printer.printed, "abe\r\n") << c.what;
  }
}

// A print queue tells its state before a line: a line refused there sends nothing, keeps the
// column of the line before, and reconnects only when the connection was lost.
TEST(ListingChannelFailures, ALineRefusedBeforeItsFirstByteSendsNothing) {
  struct Case {
    int err;
    ErrorCode code;
    bool reconnects;
  };
  const Case cases[] = {
      {ENOSPC, code::kOutOfPaper, false},       {EIO, code::kDeviceFault, false},
      {ETIMEDOUT, code::kDeviceTimeout, false}, {EACCES, code::kDeviceUnavailable, false},
      {EPIPE, code::kDeviceFault, true},
  };
  for (const Case& c : cases) {
    FakePrinter printer;
    ListingChannel channel(printer);
    // Leaves "ab" on the paper and the line open, so a refusal that sent a line end would show in
    // the final text.
    FailAfter(printer, 2, -EIO);
    EXPECT_EQ(PrintCode(channel, "abcd"), code::kDeviceFault) << c.err;
    // Bytes are accepted again, so the refusal at the start of the line is the only thing that
    // holds "efgh" back.
    printer.onWrite = nullptr;
    printer.onBeginLine = [&c] { return -c.err; };
    EXPECT_EQ(PrintCode(channel, "efgh"), c.code) << c.err;
    EXPECT_EQ(channel.connected(), !c.reconnects) << c.err;
    printer.onBeginLine = nullptr;
    channel.PutLine("i");
    EXPECT_EQ(printer.printed, "abi\r\n") << c.err;
    EXPECT_EQ(printer.opens, c.reconnects ? 2 : 1) << c.err;
    // The broken line, the refused one and the last one: a refused line counts as begun, and
    // reconnecting does not begin a line twice.
    EXPECT_EQ(printer.linesBegun, 3) << c.err;
  }
}

// EndListing does not connect by itself. On a connected printer it tells the device and adds no
// bytes, and its errors are translated like those of a line, with -EPIPE dropping the connection.
TEST(ListingChannelLines, TheEndOfAListingReachesAConnectedPrinterAndSendsNothing) {
  FakePrinter printer;
  ListingChannel channel(printer);
  channel.EndListing();
  EXPECT_EQ(printer.listingsEnded, 0) << "nothing was printed, so there is nothing to end";
  channel.PutLine("one");
  channel.EndListing();
  EXPECT_EQ(printer.listingsEnded, 1);
  EXPECT_EQ(printer.printed, "one\r\n");
  printer.endListingResult = -EPIPE;
  EXPECT_EQ(testing::CodeOf([&] { channel.EndListing(); }), code::kDeviceFault);
  EXPECT_FALSE(channel.connected()) << "a lost connection is made again by the next line";
}

// While opening, most errors mean that the device is unavailable, even ENXIO and ENODEV, which
// count as a fault once the printer is open. ENOSPC, EIO and ETIMEDOUT keep the codes they have
// for a failed byte.
TEST(ListingChannelFailures, APrinterThatCannotBeOpenedIsTriedAgainByTheNextLine) {
  struct Case {
    int err;
    ErrorCode code;
  };
  const Case cases[] = {
      {ENOENT, code::kDeviceUnavailable}, {ENXIO, code::kDeviceUnavailable},  {ENODEV, code::kDeviceUnavailable},
      {EBUSY, code::kDeviceUnavailable},  {EACCES, code::kDeviceUnavailable}, {EISDIR, code::kDeviceUnavailable},
      {EMFILE, code::kDeviceUnavailable}, {ENOSPC, code::kOutOfPaper},        {EIO, code::kDeviceFault},
      {ETIMEDOUT, code::kDeviceTimeout},
  };
  for (const Case& c : cases) {
    FakePrinter printer;
    printer.openResult = -c.err;
    ListingChannel channel(printer);
    EXPECT_EQ(PrintCode(channel, "first"), c.code) << c.err;
    EXPECT_FALSE(channel.connected()) << c.err;
    EXPECT_EQ(printer.printed, "") << c.err;
    channel.Disconnect();
    // A failed open leaves nothing to close.
    EXPECT_EQ(printer.closes, 0) << c.err;
    printer.openResult = 0;
    channel.PutLine("second");
    EXPECT_TRUE(channel.connected()) << c.err;
    // The failed attempt counts as well: one open for each line.
    EXPECT_EQ(printer.opens, 2) << c.err;
    EXPECT_EQ(printer.printed, "second\r\n") << c.err;
  }
}

}  // namespace
}  // namespace quorvale
