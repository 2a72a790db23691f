// The printed listing through the whole program on a print queue of a real print server that
// the test starts: the bytes that reach the printer, one job per listing, and printer trouble
// handed back through the trap's prompts.
#include <gtest/gtest.h>
#include <signal.h>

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
#include "channels/cups/cups_printer_device.h"
#include "channels/printer_setting.h"
#include "support/cups/cups_test_server.h"
#include "support/delay_relay.h"
#include "support/memory_file_system.h"
#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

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

// Lines as a printed page shows them, to compare with what is read back from one: line ends
// and page ends dropped, runs of blanks folded into one (the text tools may widen a run),
// trailing blanks cut, from the first line with text to the last.
std::vector<std::string> PageLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r' && c != '\f' && !(c == ' ' && (lines.back().empty() || lines.back().back() == ' '))) {
      lines.back() += c;
    }
  }
  for (std::string& line : lines)
    if (!line.empty() && line.back() == ' ') line.pop_back();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  auto first = lines.begin();
  while (first != lines.end() && first->empty()) ++first;
  return {first, lines.end()};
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
  void RetryListing() override { device_->RetryListing(); }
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
    for (const Keystroke& k : keys) program->console().TypeAhead(k);
  }
  const Screen& screen() { return program->console().screen(); }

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

// One listing printed by the whole program, from Enter on the menu item until the program is
// back at the menus, which it is once the server is done with the job.
struct ListingRun {
  int status = -1;
  Clock::duration took{};
  std::size_t requests = 0;
  bool prompted = false;
  std::string row7;  // where a report of the trap begins
};

ListingRun PrintOneListing(const CupsTestServer& server, const std::string& setting) {
  WatchedTerminal terminal;
  MemoryFileSystem files;
  std::unique_ptr<PrinterDevice> printer = MakePrinterDevice(setting);
  Program program(terminal, files, *printer);
  ListingRun run;
  bool back = false;
  const std::size_t before = server.Requests();
  const Clock::time_point start = Clock::now();
  terminal.onIdle = [&] {
    if (back) return;
    back = true;
    run.took = Clock::now() - start;
  };
  for (const Keystroke& k : kPrint) program.console().TypeAhead(k);
  run.status = program.Run();
  // The server logs a request once it has answered it: the last one may come a moment later.
  std::this_thread::sleep_for(200ms);
  run.requests = server.Requests() - before;
  std::string screen;
  for (int row = 1; row <= kRows; ++row) screen += CellText(program.console().screen(), row, 1, kCols) + "\n";
  run.prompted = screen.find(kPaperPrompt) != std::string::npos || screen.find(kFaultPrompt) != std::string::npos;
  run.row7 = CellText(program.console().screen(), 7, 1, 32);
  return run;
}

long long Ms(Clock::duration d) {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// The three kinds of queue an operator meets: a line printer's raw queue, a PostScript
// printer's, and a driverless printer that takes only PDF. Each gets the listing's 48 lines as
// they are, on one page; the program follows the job while it may fail, and asks the server
// little while the lines go out: direct, through a relay that makes the server 50 ms away each
// way, and through one that passes its answers on in pieces a tenth of a second apart.
class QueueKinds : public QueuePrinting {
 protected:
  void SetUp() override {
    QueuePrinting::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::string why = CupsTestServer::WhyNotOtherKinds(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    ASSERT_TRUE(server.AddPostScriptQueue("postscript")) << server.error();
    ASSERT_TRUE(server.AddDriverlessQueue("driverless", "application/pdf")) << server.error();
  }

  // What the queue's printer got from its last listing, once it is there: the bytes of a raw
  // job, the text read back from the pages of the others.
  std::string LastPrinted(const std::string& queue, std::size_t listings) {
    const auto until = Clock::now() + 10s;
    for (;;) {
      std::string out;
      if (queue == "driverless" || queue == "slow") {
        const std::vector<std::string> kept = server.Kept(queue);
        if (kept.size() >= listings) out = PrintedText(kept.back());
      } else if (server.Printed(queue).size() >= listings) {
        const std::string bytes = server.Printed(queue).rbegin()->second.bytes;
        out = queue == "echo" ? bytes : PrintedText(bytes);
      }
      if (!out.empty() || Clock::now() >= until) return out;
      std::this_thread::sleep_for(20ms);
    }
  }
};

TEST_F(QueueKinds, EachKindOfQueuePrintsTheListingsLinesAsTheyAreInAFewRequests) {
  const std::string listing = ReadFileBytes(FixturePath("printed_listing.expected"));
  DelayRelay relay(server.port(), 50ms);
  DelayRelay inPieces(server.port(), 0ms, 100ms);
  ASSERT_NE(relay.port(), 0);
  ASSERT_NE(inPieces.port(), 0);
  auto through = [](const DelayRelay& r) { return "ipp://127.0.0.1:" + std::to_string(r.port()) + "/printers/"; };
  for (const std::string queue : {"echo", "postscript", "driverless"}) {
    std::size_t listings = 0;
    for (const std::string& uri : {server.Uri(queue), through(relay) + queue, through(inPieces) + queue}) {
      SCOPED_TRACE(uri);
      const ListingRun run = PrintOneListing(server, uri);
      ++listings;
      EXPECT_EQ(run.status, 0);
      EXPECT_FALSE(run.prompted);
      EXPECT_LE(run.requests, 8u);
      const std::string printed = LastPrinted(queue, listings);
      if (queue == "echo") {
        EXPECT_EQ(printed, listing) << "a raw queue gets the bytes unchanged";
      } else {
        EXPECT_EQ(PageLines(printed), PageLines(listing)) << printed;
      }
      const char* where = uri.starts_with(through(relay))      ? " 50 ms away"
                          : uri.starts_with(through(inPieces)) ? " answering in pieces 100 ms apart"
                                                               : "";
      std::printf("figure: %s queue%s: Enter to the menus %lld ms, %zu requests\n", queue.c_str(), where, Ms(run.took),
                  run.requests);
      if (uri == server.Uri(queue))
        std::printf("figure: %s queue, text extracted:\n%s\n", queue.c_str(), printed.c_str());
    }
  }
}

// A print server whose answers arrive in pieces a tenth of a second apart, and one 150 ms
// away each way: the listing prints whole, as on a server close by, and a queue that is not
// there is still no printer; only the server's own word makes a queue missing.
TEST_F(QueuePrinting, ASlowOrFarServerPrintsTheListingAndAMissingQueueIsStillNoPrinter) {
  DelayRelay inPieces(server.port(), 0ms, 100ms);
  DelayRelay farAway(server.port(), 150ms);
  ASSERT_NE(inPieces.port(), 0);
  ASSERT_NE(farAway.port(), 0);
  std::size_t listings = 0;
  for (const DelayRelay* relay : {&inPieces, &farAway}) {
    const std::string queues = "ipp://127.0.0.1:" + std::to_string(relay->port()) + "/printers/";
    SCOPED_TRACE(queues);
    const ListingRun run = PrintOneListing(server, queues + "echo");
    EXPECT_EQ(run.status, 0) << run.row7;
    EXPECT_FALSE(run.prompted);
    ASSERT_TRUE(server.WaitForPrinted("echo", ++listings)) << server.PendingJobs("echo");
    ExpectBytesMatchFixture(ListingsPrinted().back(), "printed_listing.expected");
    std::printf("figure: raw queue %s: Enter to the menus %lld ms, %zu requests\n",
                relay == &inPieces ? "answering in pieces 100 ms apart" : "150 ms away", Ms(run.took), run.requests);

    const ListingRun missing = PrintOneListing(server, queues + "missing");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.row7, "Unexpected error code  68 at  0 ");
  }
  EXPECT_EQ(server.PendingJobs("echo"), "");
}

// A printer that takes seconds a page: the listing is the printer's once it has it whole, and
// the program is back at the menus within about a second of the listing's end.
TEST_F(QueueKinds, ASlowPrinterIsBackAtTheMenusWithinASecondOfTheListingsEnd) {
  ASSERT_TRUE(server.AddDriverlessQueue("slow", "application/pdf", true)) << server.error();
  const ListingRun run = PrintOneListing(server, server.Uri("slow"));
  EXPECT_EQ(run.status, 0) << run.row7;
  EXPECT_FALSE(run.prompted);
  EXPECT_LT(run.took, 2s);
  std::printf("figure: driverless queue on a slow printer: Enter to the menus %lld ms, %zu requests\n", Ms(run.took),
              run.requests);
  EXPECT_EQ(PageLines(LastPrinted("slow", 1)), PageLines(ReadFileBytes(FixturePath("printed_listing.expected"))));
}

// A job the server gives up on (the printer failed it) did not print: the operator is told, as
// for any printer failure that is not paper or a fault, and the run does not end as a success.
TEST_F(QueuePrinting, AJobTheServerGivesUpIsReportedAndTheRunFails) {
  ASSERT_TRUE(server.SetFailing("echo", true));
  const ListingRun run = PrintOneListing(server, server.Uri("echo"));
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.prompted);
  EXPECT_EQ(run.row7, "Unexpected error code  57 at  0 ");
  EXPECT_TRUE(server.Printed("echo").empty());
}

// A printer with one empty tray of several reports it while it goes on printing: no prompt,
// the listing prints whole.
TEST_F(QueuePrinting, PaperWarningsAndReportsOfAPrintingQueueNeverStopTheListing) {
  server.SetPrintingReasons("echo", {"media-empty-warning", "media-empty-report"});
  server.HoldJobs("echo", true);
  ScopedWorkDir dir;
  { std::ofstream("earlier") << "an earlier job\r\n"; }
  ASSERT_EQ(server.Tool("lp", "-d echo -o raw " + (dir.path() / "earlier").string()), 0);
  const auto until = Clock::now() + 10s;
  while (server.QueueReport("echo").find("media-empty-report") == std::string::npos && Clock::now() < until)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(server.QueueReport("echo").find("media-empty-warning"), std::string::npos) << server.QueueReport("echo");

  // The earlier job goes on while the listing's lines go out, and ends before its last one.
  UsePrinter(server.Uri("echo"), 48, [this] { server.HoldJobs("echo", false); });
  int prompts = 0;
  terminal.onIdle = [&] { prompts += WaitsBehind(kPaperPrompt) || WaitsBehind(kFaultPrompt); };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);
  EXPECT_EQ(prompts, 0);
  ASSERT_TRUE(server.WaitForPrinted("echo", 2)) << server.PendingJobs("echo");
  const std::vector<std::string> printed = ListingsPrinted();
  ASSERT_EQ(printed.size(), 1u);
  ExpectBytesMatchFixture(printed[0], "printed_listing.expected");
}

// The printer runs out of paper with the listing's job, once its last line has gone: the
// operator is asked for paper, and the job, kept whole, prints once the queue goes again.
TEST_F(QueuePrinting, AQueueThatStopsWithTheListingsJobAsksForPaperAndTheJobPrintsLater) {
  UsePrinter(server.Uri("echo"), 48, [this] { server.SetOutOfPaper("echo", true); });
  int prompts = 0;
  terminal.onIdle = [&] {
    if (!WaitsBehind(kPaperPrompt)) return;
    ++prompts;
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(server.Printed("echo").empty());
  server.SetOutOfPaper("echo", false);
  ASSERT_EQ(server.Tool("cupsenable", "echo"), 0);
  ASSERT_TRUE(server.WaitForPrinted("echo", 1)) << server.PendingJobs("echo");
  ExpectBytesMatchFixture(ListingsPrinted().at(0), "printed_listing.expected");
}

// The queue is paused while the listing's document goes out, so that its job, whole, waits
// on it with reasons that say nothing: the red prompt within a second of the listing's end;
// started again and Enter, the job prints, once and whole.
TEST_F(QueuePrinting, AQueuePausedBeforeTheListingsEndAsksWithinASecondAndTheJobPrintsOnceStarted) {
  Clock::time_point paused;
  UsePrinter(server.Uri("echo"), 48, [&] {
    EXPECT_EQ(server.Tool("cupsdisable", "echo"), 0);
    paused = Clock::now();
  });
  int prompts = 0;
  Clock::duration untilPrompt{};
  terminal.onIdle = [&] {
    if (!WaitsBehind(kFaultPrompt)) return;
    if (++prompts == 1) untilPrompt = Clock::now() - paused;
    EXPECT_EQ(server.Tool("cupsenable", "echo"), 0);
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);

  EXPECT_EQ(prompts, 1);
  EXPECT_LT(untilPrompt, 1s);
  std::printf("figure: queue paused before the last line: the prompt %lld ms after\n", Ms(untilPrompt));
  ASSERT_TRUE(server.WaitForPrinted("echo", 1)) << server.PendingJobs("echo");
  EXPECT_EQ(ListingsPrinted(), std::vector<std::string>{Joined(ListingLines(), 0, ListingLines().size())});
  EXPECT_EQ(server.PendingJobs("echo"), "");
}

// A printer that fails the job on a queue whose error policy keeps it for another try (held
// for a while, retry-job, the Debian default; or tried over and over, retry-current-job): the
// printer needs seeing to, so the red prompt. Put right and Enter, the job prints whole.
class FailingPrinter : public QueuePrinting, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailingPrinter, AJobThePrinterFailedAndTheServerKeepsForARetryAsksToCheckThePrinter) {
  ASSERT_TRUE(server.SetFailing("echo", true, GetParam()));
  UsePrinter(server.Uri("echo"));
  int prompts = 0;
  terminal.onIdle = [&] {
    if (!WaitsBehind(kFaultPrompt)) return;
    ++prompts;
    server.SetFailing("echo", false);
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);
  EXPECT_EQ(prompts, 1);
  ASSERT_TRUE(server.WaitForPrinted("echo", 1)) << server.PendingJobs("echo");
  EXPECT_EQ(ListingsPrinted().size(), 1u);
  ExpectBytesMatchFixture(ListingsPrinted().at(0), "printed_listing.expected");
  EXPECT_EQ(server.PendingJobs("echo"), "");
}

INSTANTIATE_TEST_SUITE_P(ErrorPolicies, FailingPrinter, ::testing::Values("retry-job", "retry-current-job"));

// A queue that holds every job until someone lets it go: the listing is the server's, whole,
// and the program is back at the menus at once, the run a success.
TEST_F(QueuePrinting, AJobHeldOnPurposeIsASuccessAndStaysWhole) {
  ASSERT_EQ(server.Tool("lpadmin", "-p echo -o job-hold-until-default=indefinite"), 0);
  const ListingRun run = PrintOneListing(server, server.Uri("echo"));
  EXPECT_EQ(run.status, 0) << run.row7;
  EXPECT_FALSE(run.prompted);
  EXPECT_LT(run.took, 1s);
  EXPECT_NE(server.PendingJobs("echo"), "");
  EXPECT_TRUE(server.Printed("echo").empty());
  ASSERT_EQ(server.Tool("lp", "-i echo-1 -H resume"), 0);
  ASSERT_TRUE(server.WaitForPrinted("echo", 1)) << server.PendingJobs("echo");
  ExpectBytesMatchFixture(ListingsPrinted().at(0), "printed_listing.expected");
}

// Another job prints, slowly, ahead of the listing: the listing waits its turn on a queue that
// goes on, the server's now, and the program is back at the menus at once. It prints after.
TEST_F(QueuePrinting, ABusyQueueIsBackAtTheMenusAtOnce) {
  server.SetPrintingReasons("echo", {});
  server.HoldJobs("echo", true);
  ScopedWorkDir dir;
  { std::ofstream("earlier") << "an earlier job\r\n"; }
  ASSERT_EQ(server.Tool("lp", "-d echo -o raw " + (dir.path() / "earlier").string()), 0);
  const auto until = Clock::now() + 10s;
  while (server.QueueReport("echo").find("now printing") == std::string::npos && Clock::now() < until)
    std::this_thread::sleep_for(10ms);

  const ListingRun run = PrintOneListing(server, server.Uri("echo"));
  EXPECT_EQ(run.status, 0) << run.row7;
  EXPECT_FALSE(run.prompted);
  EXPECT_LT(run.took, 1s);
  std::printf("figure: raw queue busy with another job: Enter to the menus %lld ms, %zu requests\n", Ms(run.took),
              run.requests);
  server.HoldJobs("echo", false);
  ASSERT_TRUE(server.WaitForPrinted("echo", 2)) << server.PendingJobs("echo");
  ExpectBytesMatchFixture(ListingsPrinted().at(0), "printed_listing.expected");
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

// The queue stops in the middle of the listing, read as stopped on a line; the operator starts
// it again and presses Enter at once. That Enter goes on with the next line: the stop read a
// moment ago is not taken for the queue's state again, so there is one prompt, and the job
// holds every line but the one that failed.
TEST_F(QueuePrinting, AQuickEnterAfterTheQueueIsStartedAgainGoesOnWithTheNextLine) {
  UsePrinter(server.Uri("echo"), 20, [this] {
    EXPECT_EQ(server.Tool("cupsdisable", "echo"), 0);
    std::this_thread::sleep_for(600ms);  // longer than the queue's state is trusted: line 20 reads it
  });
  int prompts = 0;
  terminal.onIdle = [&] {
    if (!WaitsBehind(kFaultPrompt)) return;
    if (++prompts == 1) {
      EXPECT_EQ(server.Tool("cupsenable", "echo"), 0);
    }
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(program->Run(), 0);

  EXPECT_EQ(prompts, 1);
  ASSERT_TRUE(server.WaitForPrinted("echo", 1)) << server.PendingJobs("echo");
  const std::vector<std::string> lines = ListingLines();
  EXPECT_EQ(ListingsPrinted(), std::vector<std::string>{Joined(lines, 0, 19) + Joined(lines, 20, lines.size())});
}

// A queue that holds every new job: the listing's job is held once it is whole, and the run
// goes on at once, without waiting out the time a printing job is given.
TEST_F(QueuePrinting, AJobTheServerHoldsEndsTheListingAtOnce) {
  ASSERT_EQ(server.Tool("lpadmin", "-p echo -o job-hold-until-default=indefinite"), 0);
  UsePrinter(server.Uri("echo"));
  terminal.onIdle = [&] {
    if (WaitsBehind(kFaultPrompt) || WaitsBehind(kPaperPrompt)) ADD_FAILURE() << "a prompt for a held job";
  };
  Keys(kPrint);
  const auto start = Clock::now();
  EXPECT_EQ(program->Run(), 0);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_LT(took.count(), 3000) << "ms for the listing and the run's end";
  EXPECT_NE(server.PendingJobs("echo"), "") << "the job is kept, held";
  EXPECT_TRUE(server.Printed("echo").empty());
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

// The built program in a terminal, printing to its default queue on a server 150 ms away: the
// queue stops while the listing's job is open, and the terminal is closed (SIGHUP) at the
// prompt. The program ends as a hang-up ends it, and leaves no job on the server.
TEST_F(QueuePrinting, TheTerminalClosedAtAPrinterPromptLeavesNoJobOnAFarServer) {
  REQUIRE_TMUX();
  DelayRelay farAway(server.port(), 150ms);
  ASSERT_NE(farAway.port(), 0);
  ASSERT_EQ(server.Tool("lpadmin", "-d echo"), 0);
  ScopedWorkDir dir;  // first, so that the pane is gone before the directory is removed
  // The client library finds its server as it always does; the program itself reads nothing.
  TmuxSession tmux(ProgramCommand(dir.path(), "CUPS_SERVER=127.0.0.1:" + std::to_string(farAway.port())), dir.path());
  ASSERT_TRUE(tmux.WaitForText("Begin")) << tmux.Capture();
  tmux.Keys({"Right", "Down", "Enter"});
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return server.PendingJobs("echo") != ""; }, 10s)) << tmux.Capture();
  ASSERT_EQ(server.Tool("cupsdisable", "echo"), 0);
  ASSERT_TRUE(tmux.WaitForText(std::string(kFaultPrompt), 10s)) << tmux.Capture();
  EXPECT_NE(server.PendingJobs("echo"), "") << "the listing's job is open at the prompt";

  const pid_t pid = tmux.ChildNamed("quorvale");
  ASSERT_GT(pid, 0);
  const auto hungUp = Clock::now();
  ASSERT_EQ(kill(pid, SIGHUP), 0);
  EXPECT_EQ(WaitForProgramStatus(dir.path(), 5s), 128 + SIGHUP);
  const auto ended = Clock::now() - hungUp;
  EXPECT_LT(ended, 1500ms);
  std::printf("figure: hang-up at the prompt, 150 ms away: ended after %lld ms\n", Ms(ended));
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
