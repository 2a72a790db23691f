// The three Echos items through the whole program, on a real disk and a file standing in for
// the printer: what they leave behind and where the menus come back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/echo/echo_test_support.h"
#include "app/program.h"
#include "channels/posix/posix_file_system.h"
#include "channels/posix/posix_printer_device.h"
#include "support/memory_file_system.h"
#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace quorvale::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(EchoProgram, ThePrintedListingReachesAFileStandingInForThePrinterByteForByte) {
  ScopedWorkDir dir;
  { std::ofstream("printer"); }
  FakeTerminal terminal;
  MemoryFileSystem files;
  PosixPrinterDevice device((dir.path() / "printer").string(), 500ms);
  Program program(terminal, files, device);
  for (Keystroke k : {Right(), Down(), Enter()}) program.console().TypeAhead(k);
  EXPECT_EQ(program.Run(), 0);

  // Read after the run has ended: its end sent nothing more, no form feed, no line end.
  ExpectBytesMatchFixture(ReadFileBytes("printer"), "printed_listing.expected");
  EXPECT_EQ(program.menu().state(), MenuState::BeginItem);
  EXPECT_TRUE(LooksLikeTheStartScreen(program.console().screen()));
  EXPECT_TRUE(files.files.empty());
}

// Output to File twice in one run, Esc at both notices, over an older and longer file: the
// same 43 lines each time, and the Echos pull-down back on its last item.
TEST(EchoProgram, OutputToFileTwiceWithEscAtTheNoticeWritesTheSameFile) {
  ScopedWorkDir dir;
  { std::ofstream("QUORVALE.NA", std::ios::binary) << std::string(5000, 'x'); }
  WatchedTerminal terminal;
  PosixFileSystem files;
  FakePrinter printer;
  Program program(terminal, files, printer);

  ProgramHarness reference;  // the menus on " Output to File   " with nothing done
  reference.Keys({Right(), Down(), Down()});
  reference.Run();

  std::vector<std::string> written;
  int idles = 0;
  terminal.onIdle = [&] {
    ++idles;
    if (idles == 1 || idles == 3) {
      // Back in the menus after writing the file.
      written.push_back(ReadFileBytes("QUORVALE.NA"));
      EXPECT_EQ(program.menu().state(), MenuState::OutputItem) << idles;
      EXPECT_TRUE(SameCells(program.console().screen(), reference.screen())) << idles;
      if (idles == 1) terminal.Type("\r");
    } else if (idles == 2) {
      // At the second notice: the file of the first time is still there, whole.
      EXPECT_EQ(CellText(program.console().screen(), 6, 36, 18), "     [PAUSE]      ");
      EXPECT_EQ(ReadFileBytes("QUORVALE.NA"), written.at(0));
      terminal.Type("\x1b");
    }
  };
  for (Keystroke k : {Right(), Down(), Down(), Enter(), Esc()}) program.console().TypeAhead(k);
  EXPECT_EQ(program.Run(), 0);

  ASSERT_EQ(idles, 3);
  ASSERT_EQ(written.size(), 2u);
  ExpectBytesMatchFixture(written[0], "QUORVALE.NA.expected");
  EXPECT_EQ(written[1], written[0]);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
  EXPECT_TRUE(printer.printed.empty());
}

TEST(EchoProgram, TheViewerTakesThreeKeysAndRestarts) {
  ProgramHarness h;
  h.Keys({Right(), Enter(), Esc(), Esc(), Esc(), Down()});
  EXPECT_EQ(h.Run(), 0);
  // The fourth key after Enter is the menus' again: Down from " Begin   ".
  EXPECT_EQ(h.program().menu().state(), MenuState::ExitItem);

  ProgramHarness viewed;
  viewed.Keys({Right(), Enter(), Esc(), Esc(), Esc()});
  viewed.Run();
  EXPECT_EQ(viewed.program().menu().state(), MenuState::BeginItem);
  EXPECT_TRUE(LooksLikeTheStartScreen(viewed.screen()));
}

}  // namespace
}  // namespace quorvale::testing
