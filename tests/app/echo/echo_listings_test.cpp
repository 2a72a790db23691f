/*
 * Drives the two echo list actions that leave the program, WriteEchoListFile to a real directory
 * and PrintEchoList to a fake printer, then compares the bytes, the screen and the keyboard with
 * what each should leave. A common fixture builds the console, an armed trap and the channels, and
 * each derived fixture opens the pull-down on the item its action starts from. Keys are either
 * queued with TypeAhead before the call or typed from terminal.onIdle during it, which is also the
 * moment to look at the screen in mid-action.
 */
#include "app/echo/echo_listings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/echo/echo_test_support.h"
#include "app/error_trap.h"
#include "app/glyphs.h"
#include "channels/file_channel.h"
#include "channels/listing_channel.h"
#include "channels/posix/posix_file_system.h"
#include "console/console.h"
#include "console/keystroke.h"
#include "support/failure_code.h"
#include "support/fake_printer.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

using testing::CellText;
using testing::DrawEchosPullDownOpen;
using testing::ExitStatusOf;
using testing::ExpectBytesMatchFixture;
using testing::FakePrinter;
using testing::ReadFileBytes;
using testing::ScopedWorkDir;
using testing::WatchedTerminal;

// The search resumes one character after each hit, so overlapping matches would count too; "\r\n"
// cannot overlap itself, so here the result is the number of line ends.
std::size_t CountOf(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

std::string WithLineEnds(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += lines[i] + "\r\n";
  return out;
}

// The order of the members matters: they are built top to bottom, and console needs terminal, trap
// needs console, file needs fileSystem and listing needs printer.
class EchoListingTest : public ::testing::Test {
 protected:
  // Without Arm() a failure would get the untrapped report and end the run, and the printer
  // prompts expected below would never appear.
  EchoListingTest() : console(terminal), trap(console), file(fileSystem), listing(printer) { trap.Arm(); }

  WatchedTerminal terminal;
  Console console;
  ErrorTrap trap;
  ScopedWorkDir workDir;
  PosixFileSystem fileSystem;
  FileChannel file;
  FakePrinter printer;
  ListingChannel listing;
};

class FileListingTest : public EchoListingTest {
 protected:
  FileListingTest() { DrawEchosPullDownOpen(console, MenuState::OutputItem); }
  std::string Written() { return ReadFileBytes(workDir.path() / "QUORVALE.NA"); }
};

TEST_F(FileListingTest, WritesQuorvaleNaAfterTheNoticeAndAKey) {
  // Starts as true so that the test also fails if the notice never waits for a key and the
  // callback never runs.
  bool existedAtTheKey = true;
  terminal.onIdle = [&] {
    const Screen& s = console.screen();
    // Twenty cells: a frame at columns 35 and 54 around 18 characters of text, which is why the
    // next two rows are read from column 36.
    EXPECT_EQ(CellText(s, 4, 35, 20), glyph::kVertical + std::string("  Creating File   ") + glyph::kVertical);
    EXPECT_EQ(CellText(s, 5, 36, 18), "   QUORVALE.NA    ");
    EXPECT_EQ(CellText(s, 6, 36, 18), "     [PAUSE]      ");
    for (int row = 4; row <= 6; ++row) EXPECT_EQ(s.cell(row, 40).color, (CellColor{7, 0})) << "row " << row;
    existedAtTheKey = std::filesystem::exists(workDir.path() / "QUORVALE.NA");
    terminal.Type(" ");
  };
  WriteEchoListFile(console, trap, file);
  EXPECT_FALSE(existedAtTheKey);
  EXPECT_FALSE(file.isOpen());

  const std::string bytes = Written();
  ExpectBytesMatchFixture(bytes, "QUORVALE.NA.expected");
  EXPECT_EQ(CountOf(bytes, "\r\n"), 43u);
  EXPECT_TRUE(bytes.ends_with("\r\n"));
  // Trailing blanks must not be trimmed: exactly one line of the listing ends in a blank before
  // its CR LF.
  EXPECT_EQ(CountOf(bytes, " \r\n"), 1u) << "the listing text that ends with a blank keeps it";

  // The notice is gone and the pull-down stands on its last item again.
  const Screen& s = console.screen();
  EXPECT_EQ(CellText(s, 4, 36, 18), " View Echo List   ");
  EXPECT_EQ(CellText(s, 5, 36, 18), " Print Echo List  ");
  EXPECT_EQ(CellText(s, 6, 36, 18), " Output to File   ");
  EXPECT_EQ(s.cell(4, 36).color, (CellColor{3, 0}));
  EXPECT_EQ(s.cell(5, 36).color, (CellColor{3, 0}));
  // Foreground 1 on background 7 marks the highlighted item; the other two stand in 3 on 0.
  EXPECT_EQ(s.cell(6, 36).color, (CellColor{1, 7}));
}

// The key at the notice is not looked at: Esc does not cancel the file.
TEST_F(FileListingTest, AnyKeyAtTheNoticeWritesTheFile) {
  for (Keystroke key : {Keystroke::Char(27), Keystroke::Char('n'), Keystroke::Ext(ext::kF10)}) {
    // Each round starts without the file, so reading it back proves that this key, not an earlier
    // one, led to the write.
    std::filesystem::remove(workDir.path() / "QUORVALE.NA");
    console.TypeAhead(key);
    WriteEchoListFile(console, trap, file);
    EXPECT_EQ(CountOf(Written(), "\r\n"), 43u) << "key code " << int(key.code);
    EXPECT_EQ(console.keyboard().size(), 0u);
  }
}

TEST_F(FileListingTest, WritingAgainReplacesTheFileWithTheSameLines) {
  console.TypeAhead(Keystroke::Char(13));
  WriteEchoListFile(console, trap, file);
  const std::string first = Written();

  // Even an older, longer file of that name keeps nothing of its own.
  std::ofstream(workDir.path() / "QUORVALE.NA", std::ios::binary) << std::string(5000, 'x');
  console.TypeAhead(Keystroke::Char(13));
  WriteEchoListFile(console, trap, file);
  EXPECT_EQ(Written(), first);
  ExpectBytesMatchFixture(Written(), "QUORVALE.NA.expected");
}

TEST_F(FileListingTest, AFileThatCannotBeWrittenEndsTheRunWithTheReport) {
  // A directory holding the name makes the write fail whatever rights the user running the tests
  // has, which removing permissions would not do for root.
  std::filesystem::create_directory(workDir.path() / "QUORVALE.NA");
  console.TypeAhead(Keystroke::Char(13));
  // The report ends the run inside the call; ExitStatusOf takes that end and hands back its
  // status, so the checks below still run.
  EXPECT_EQ(ExitStatusOf([&] { WriteEchoListFile(console, trap, file); }), 1);
  const Screen& s = console.screen();
  EXPECT_EQ(CellText(s, 7, 1, 32), "Unexpected error code  75 at  0 ");
  EXPECT_EQ(s.cursorRow(), 8);
  EXPECT_EQ(s.cell(7, 1).color, (CellColor{7, 0}));
}

class PrintedListingTest : public EchoListingTest {
 protected:
  PrintedListingTest() { DrawEchosPullDownOpen(console, MenuState::PrintItem); }
};

TEST_F(PrintedListingTest, SendsTheFortyEightLinesAndLeavesTheScreenAlone) {
  // A copy, not a reference, since the console goes on changing its own screen during the call.
  const Screen before = console.screen();
  PrintEchoList(console, trap, listing);

  ExpectBytesMatchFixture(printer.printed, "printed_listing.expected");
  EXPECT_EQ(CountOf(printer.printed, "\r\n"), 48u);
  EXPECT_TRUE(printer.printed.starts_with("\r\n")) << "the first line is empty";
  EXPECT_TRUE(printer.printed.ends_with(" Please send all Areafixes and mail to 77:100/1\r\n")) << "no form feed";
  EXPECT_EQ(CountOf(printer.printed, " \r\n"), 1u) << "the listing text that ends with a blank keeps it";
  EXPECT_EQ(printer.listingsEnded, 1) << "the printer is told once, after the last line, that the listing is complete";

  const Screen& s = console.screen();
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kCols; ++column)
      ASSERT_EQ(s.cell(row, column), before.cell(row, column)) << "row " << row << " column " << column;
  EXPECT_EQ(s.cursorRow(), 7);
  EXPECT_EQ(s.cursorColumn(), 1);
  // The listing does set the colour to 15 on 0, though no cell changes; a later prompt or report
  // is drawn in it.
  EXPECT_EQ(s.foreground(), 15);
  EXPECT_EQ(s.background(), 0);
}

TEST_F(PrintedListingTest, OutOfPaperAtLineTwentyAsksForPaperAndGoesOnWithLineTwentyOne) {
  const std::vector<std::string> lines = PrintedEchoListLines();
  ASSERT_EQ(lines.size(), 48u);
  // The paper runs out five characters into line 20.
  const std::size_t failAt = WithLineEnds(lines, 0, 19).size() + 5;
  bool failed = false;
  printer.onWrite = [&](std::size_t index, std::uint8_t) {
    if (index == failAt && !failed) {
      failed = true;
      return -ENOSPC;
    }
    // A result of 1 means the byte was taken, a negative errno that it was refused.
    return 1;
  };
  int prompts = 0;
  terminal.onIdle = [&] {
    ++prompts;
    const Screen& s = console.screen();
    // At the cursor where the pull-down left it, in the colour the listing set.
    EXPECT_EQ(CellText(s, 7, 1, 48), "Please put paper in the printer and press Enter.");
    EXPECT_EQ(s.cell(7, 1).color, (CellColor{15, 0}));
    EXPECT_EQ(printer.printed.size(), failAt);
    terminal.Type("\r");
  };
  PrintEchoList(console, trap, listing);

  EXPECT_EQ(prompts, 1);
  // What reached the printer of line 20 stays; no line end follows it; nothing is sent twice.
  EXPECT_EQ(printer.printed, WithLineEnds(lines, 0, 19) + lines[19].substr(0, 5) + WithLineEnds(lines, 20, 48));
}

// A printer that is off asks once for every line, each time in red after an empty line.
TEST_F(PrintedListingTest, ADeviceFaultAtEveryLineAsksFortyEightTimes) {
  // The first byte of each line already fails, so every line costs one prompt and nothing is
  // printed.
  printer.onWrite = [](std::size_t, std::uint8_t) { return -EIO; };
  std::vector<int> promptRows;
  terminal.onIdle = [&] {
    const Screen& s = console.screen();
    const int row = s.cursorRow();
    // Rows are recorded rather than checked here because they stop growing: 8, 10, 12 and so on up
    // to 24 at the ninth prompt, after which the window scrolls.
    promptRows.push_back(row);
    EXPECT_EQ(CellText(s, row, 1, 53), "Please check that the printer is on, and press Enter.");
    EXPECT_EQ(s.cell(row, 1).color.fg, 4);
    EXPECT_EQ(s.cell(row, 1).color.bg, 0);
    terminal.Type("\r");
  };
  PrintEchoList(console, trap, listing);

  ASSERT_EQ(promptRows.size(), 48u);
  // The listing left the cursor on row 7: the empty line takes it to row 8, and every answer
  // ends its own line before the next empty one.
  EXPECT_EQ(promptRows[0], 8);
  EXPECT_EQ(promptRows[1], 10);
  EXPECT_EQ(promptRows[2], 12);
  EXPECT_TRUE(printer.printed.empty());
  EXPECT_EQ(printer.listingsEnded, 1) << "the end of the listing comes after a failed last line too";
  EXPECT_EQ(console.screen().foreground(), 4) << "the trap's colour stays set";
}

TEST_F(PrintedListingTest, NoPrinterEndsTheRunAtTheFirstLine) {
  // The failure comes from opening the printer, before any byte is offered. It maps to code 68,
  // which has no prompt, so the run ends after a single attempt to open.
  printer.openResult = -ENOENT;
  EXPECT_EQ(ExitStatusOf([&] { PrintEchoList(console, trap, listing); }), 1);
  const Screen& s = console.screen();
  EXPECT_EQ(CellText(s, 7, 1, 32), "Unexpected error code  68 at  0 ");
  EXPECT_EQ(s.cursorRow(), 8);
  // Colour 15 shows that the listing had set its own colour before its first line failed; the
  // file's report above comes in 7.
  EXPECT_EQ(s.cell(7, 1).color, (CellColor{15, 0}));
  EXPECT_EQ(printer.opens, 1);
  EXPECT_TRUE(printer.printed.empty());
}

}  // namespace
}  // namespace quorvale
