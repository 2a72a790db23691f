// The printed listing through the whole program on a print queue of a real print server that
// the test starts: the bytes that reach the printer, one job per listing, and printer trouble
// handed back through the trap's prompts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/echo/echo_test_support.h"
#include "app/program.h"
#include "channels/cups_printer_device.h"
#include "channels/printer_setting.h"
#include "support/cups_test_server.h"
#include "support/memory_file_system.h"
#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace quorvale::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPaperPrompt = "Please put paper in the printer and press Enter.";
constexpr std::string_view kFaultPrompt = "Please check that the printer is on, and press Enter.";
constexpr std::string_view kTitle = "Quorvale echo list";
const std::initializer_list<Keystroke> kPrint = {Right(), Down(), Enter()};
constexpr const char* kPrintTyped = "\x1b[C\x1b[B\r";  // the same keys, typed at the menus

// The printed listing as it should reach the printer, one entry per line with its CR LF.
std::vector<std::string> ListingLines() {
  const std::string bytes = ReadFileBytes(FixturePath("printed_listing.expected"));
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end + 2 - at));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += lines[i];
  return out;
}

// The printer the program runs with, with something the test does just before a given line
// reaches it (the queue stopped, the server restarted).
class WithActionBeforeLine : public PrinterDevice {
 public:
  WithActionBeforeLine(std::unique_ptr<PrinterDevice> device, int line, std::function<void()> action)
      : device_(std::move(device)), line_(line), action_(std::move(action)) {}

  int Open() override { return device_->Open(); }
  int BeginLine() override {
    if (++lines_ == line_ && action_) action_();
    return device_->BeginLine();
  }
  int WriteByte(std::uint8_t byte) override { return device_->WriteByte(byte); }
  int Status() override { return device_->Status(); }
  int EndListing() override { return device_->EndListing(); }
  void Close() override { device_->Close(); }

 private:
  std::unique_ptr<PrinterDevice> device_;
  int line_;
  std::function<void()> action_;
  int lines_ = 0;
};

class QueuePrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = CupsTestServer::WhyNot(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    ASSERT_TRUE(server.Start()) << server.error();
    ASSERT_TRUE(server.AddQueue("echo")) << server.error();
  }

  // The whole program, its printer built from the setting as the program's own is.
  void UsePrinter(const std::string& setting, int line = 0, std::function<void()> action = nullptr) {
    std::unique_ptr<PrinterDevice> device = MakePrinterDevice(setting);
    printer = std::make_unique<WithActionBeforeLine>(std::move(device), line, std::move(action));
    program = std::make_unique<Program>(terminal, files, *printer);
  }
  void Keys(std::initializer_list<Keystroke> keys) {
    for (const Keystroke& k : keys) program->console().keyboard().Push(k);
  }
  Screen& screen() { return program->console().screen(); }

  // Whether line entry waits right behind this prompt.
  bool WaitsBehind(std::string_view prompt) {
    const Screen& s = screen();
    const int column = s.cursorColumn();
    if (column <= static_cast<int>(prompt.size())) return false;
    const std::size_t end = static_cast<std::size_t>(column - 1);
    return s.RowText(s.cursorRow()).substr(end - prompt.size(), prompt.size()) == prompt;
  }

  // Our listing's jobs that the printer has printed, in order.
  std::vector<std::string> ListingsPrinted() {
    std::vector<std::string> out;
    for (const auto& [job, printed] : server.Printed("echo"))
      if (printed.title == kTitle) out.push_back(printed.bytes);
    return out;
  }

  CupsTestServer server;
  WatchedTerminal terminal;
  MemoryFileSystem files;
  std::unique_ptr<PrinterDevice> printer;
  std::unique_ptr<Program> program;
};

// Printed twice: two jobs, each complete as soon as its listing has ended (the run goes on),
// each the listing byte for byte.
TEST_F(QueuePrinting, EachListingIsOneJobCompleteWhenItEndsByteForByte) {
  UsePrinter(server.Uri("echo"));
  int idles = 0;
  std::size_t requestsForListing = 0;
  Clock::time_point start;
  Clock::duration untilSent{}, untilComplete{};
  terminal.onIdle = [&] {
    ++idles;
    if (idles == 1) {
      // Back at the menus after the first listing, the run still going.
      untilSent = Clock::now() - start;
      ASSERT_TRUE(server.WaitForPrinted("echo", 1)) << server.PendingJobs("echo");
      untilComplete = Clock::now() - start;
      requestsForListing = server.Requests() - requestsForListing;
      terminal.Type(kPrintTyped);
    } else if (idles == 2) {
      ASSERT_TRUE(server.WaitForPrinted("echo", 2)) << server.PendingJobs("echo");
    }
  };
  Keys(kPrint);
  requestsForListing = server.Requests();
  start = Clock::now();
  EXPECT_EQ(program->Run(), 0);

  EXPECT_EQ(idles, 2);
  const std::vector<std::string> printed = ListingsPrinted();
  ASSERT_EQ(printed.size(), 2u);
  ExpectBytesMatchFixture(printed[0], "printed_listing.expected");
  EXPECT_EQ(printed[1], printed[0]);
  EXPECT_EQ(server.PendingJobs("echo"), "");
  EXPECT_TRUE(LooksLikeTheStartScreen(screen()));

  // The figures of this way of printing, for whoever reads the log.
  auto ms = [](Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  std::printf(
      "figure: Enter on Print Echo List to the menus back: %lld ms, to the job printed: %lld ms; "
      "%zu requests for %zu lines\n",
      ms(untilSent), ms(untilComplete), requestsForListing, ListingLines().size());
}

// A stopped queue is a printer that is not on: the red prompt; started again and Enter, the
// listing goes on with the next line, and the job holds every line but the one that failed.
TEST_F(QueuePrinting, AStoppedQueueAsksInRedAndTheListingGoesOnOnceItIsStarted) {
  ASSERT_EQ(server.Tool("cupsdisable", "echo"), 0);
  UsePrinter(server.Uri("echo"));
  int prompts = 0;
  terminal.onIdle = [&] {
    if (!WaitsBehind(kFaultPrompt)) return;
    ++prompts;
    EXPECT_EQ(screen().cell(screen().cursorRow(), 1).color, (CellColor{4, 0}));
    EXPECT_EQ(server.Tool("cupsenable", "echo"), 0);
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);

  EXPECT_EQ(prompts, 1);
  ASSERT_TRUE(server.WaitForPrinted("echo", 1)) << server.PendingJobs("echo");
  const std::vector<std::string> lines = ListingLines();
  EXPECT_EQ(ListingsPrinted(), std::vector<std::string>{Joined(lines, 1, lines.size())});
}

// The printer ran out of paper on an earlier job: the queue is stopped with the reason its
// backend gave. The paper prompt; the operator puts paper in, starts the queue and presses
// Enter, and the listing goes on although the server still holds that reason.
TEST_F(QueuePrinting, OutOfPaperAsksForPaperAndTheOperatorsFixResumesTheListing) {
  ScopedWorkDir dir;
  { std::ofstream("earlier") << "an earlier job\r\n"; }
  server.SetOutOfPaper("echo", true);
  ASSERT_EQ(server.Tool("lp", "-d echo -o raw " + (dir.path() / "earlier").string()), 0);
  const auto until = Clock::now() + 10s;
  while (server.QueueReport("echo").find("disabled") == std::string::npos && Clock::now() < until)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(server.QueueReport("echo").find("media-empty-error"), std::string::npos) << server.QueueReport("echo");

  UsePrinter(server.Uri("echo"));
  int prompts = 0;
  std::string reportAtEnter;
  terminal.onIdle = [&] {
    if (WaitsBehind(kFaultPrompt)) ADD_FAILURE() << "asked about a fault instead of paper";
    if (!WaitsBehind(kPaperPrompt)) return;
    ++prompts;
    server.SetOutOfPaper("echo", false);
    EXPECT_EQ(server.Tool("cupsenable", "echo"), 0);
    EXPECT_TRUE(server.WaitForPrinted("echo", 1)) << "the earlier job, printed once there is paper";
    reportAtEnter = server.QueueReport("echo");
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);

  EXPECT_EQ(prompts, 1);
  EXPECT_NE(reportAtEnter.find("media-empty-error"), std::string::npos) << "the server kept the reason after the fix:\n"
                                                                        << reportAtEnter;
  ASSERT_TRUE(server.WaitForPrinted("echo", 2)) << server.PendingJobs("echo");
  const std::vector<std::string> lines = ListingLines();
  EXPECT_EQ(ListingsPrinted(), std::vector<std::string>{Joined(lines, 1, lines.size())});
}

TEST_F(QueuePrinting, AQueueThatDoesNotExistIsTheReportOf68AndNothingIsQueued) {
  UsePrinter(server.Uri("missing"));
  Keys(kPrint);
  Keys({Keystroke::Char('z')});
  EXPECT_EQ(program->Run(), 1);
  EXPECT_EQ(CellText(screen(), 7, 1, 32), "Unexpected error code  68 at  0 ");
  EXPECT_EQ(program->console().keyboard().size(), 1u) << "the run ended at the first line";
  std::string jobs;
  EXPECT_EQ(server.Tool("lpstat", "-W all -o", &jobs), 0);
  EXPECT_EQ(jobs, "");
}

// Ctrl-C at the prompt for a queue stopped halfway through the listing: the listing's job is
// cancelled, never printed, not even once the queue is started again.
TEST_F(QueuePrinting, TheRunEndedAtAPrinterPromptLeavesNoJobPending) {
  // Stopped long enough before line 10 for the program to look at the queue again there.
  UsePrinter(server.Uri("echo"), 10, [this] {
    EXPECT_EQ(server.Tool("cupsdisable", "echo"), 0);
    std::this_thread::sleep_for(CupsPrinterDevice::kStateInterval);
  });
  int prompts = 0;
  terminal.onIdle = [&] {
    if (!WaitsBehind(kFaultPrompt)) return;
    ++prompts;
    EXPECT_NE(server.PendingJobs("echo"), "") << "the listing's job is open at the prompt";
    terminal.Type("\x03");
  };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);

  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(server.PendingJobs("echo"), "");
  ASSERT_EQ(server.Tool("cupsenable", "echo"), 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(server.Printed("echo").empty());
}

// The server goes away and comes back while the listing is printed: the line then is a fault,
// and after Enter the next line connects again and goes on in a new job. The job that lost
// its connection never got its end; it is cancelled, and what went into it is not printed.
TEST_F(QueuePrinting, ALostConnectionIsAFaultAndTheNextLineConnectsAgain) {
  UsePrinter(server.Uri("echo"), 20, [this] {
    server.Stop();
    EXPECT_TRUE(server.Start()) << server.error();
  });
  int prompts = 0;
  terminal.onIdle = [&] {
    if (!WaitsBehind(kFaultPrompt)) return;
    ++prompts;
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);

  EXPECT_EQ(prompts, 1);
  ASSERT_TRUE(server.WaitForPrinted("echo", 1)) << server.PendingJobs("echo");
  const std::vector<std::string> lines = ListingLines();
  EXPECT_EQ(ListingsPrinted(), std::vector<std::string>{Joined(lines, 20, lines.size())});
  EXPECT_EQ(server.PendingJobs("echo"), "");
}

}  // namespace
}  // namespace quorvale::testing
