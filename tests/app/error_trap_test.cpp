// The error trap seen through the whole program: printer trouble that the operator sees to,
// and failures that end the run with a report.
#include "app/error_trap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "app/echo/echo_test_support.h"
#include "app/program.h"
#include "channels/scripted_file_system.h"
#include "console/console.h"
#include "console/run_end.h"
#include "support/failure_code.h"
#include "support/fake_printer.h"
#include "support/fake_terminal.h"
#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace quorvale::testing {
namespace {

constexpr std::string_view kPaperPrompt = "Please put paper in the printer and press Enter.";
constexpr std::string_view kFaultPrompt = "Please check that the printer is on, and press Enter.";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// "<message> in line 0 of module QUORVALE at address XXXX:XXXX"
std::regex UntrappedReport(const std::string& message) {
  return std::regex(message + " in line 0 of module QUORVALE at address [0-9A-F]{4}:[0-9A-F]{4}");
}

// The printed listing as it should reach the printer, one entry per line, each with its CR LF.
std::vector<std::string> PrintedLines() {
  const std::string bytes = ReadFileBytes(FixturePath("printed_listing.expected"));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(at, end + 2 - at));
    at = end + 2;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += lines[i];
  return out;
}

// The whole program on a terminal that calls onIdle each time the program waits with nothing
// typed; onIdle may type the answer. A wait it leaves unanswered ends the input, and the run.
class TrapScenario : public ::testing::Test {
 protected:
  TrapScenario() : program(terminal, files, printer) {}

  void Keys(std::initializer_list<Keystroke> keys) {
    for (const Keystroke& k : keys) program.console().TypeAhead(k);
  }
  int Run() { return program.Run(); }
  const Screen& screen() { return program.console().screen(); }

  // Whether the cursor stands right behind this prompt on its row (line entry waits there).
  bool WaitsBehind(std::string_view prompt) {
    const Screen& s = screen();
    const int column = s.cursorColumn();
    if (column <= static_cast<int>(prompt.size())) return false;
    return s.RowText(s.cursorRow()).substr(static_cast<std::size_t>(column - 1) - prompt.size(), prompt.size()) ==
           prompt;
  }

  // The printer fails the byte at each of these indices (bytes taken so far) once.
  void FailOnceAt(std::map<std::size_t, int> failures) {
    printer.onWrite = [failures = std::move(failures)](std::size_t index, std::uint8_t) mutable {
      auto it = failures.find(index);
      if (it == failures.end()) return 1;
      const int err = it->second;
      failures.erase(it);
      return -err;
    };
  }

  WatchedTerminal terminal;
  ScriptedFileSystem files;
  FakePrinter printer;
  Program program;
};

const std::initializer_list<Keystroke> kPrint = {Right(), Down(), Enter()};
const std::initializer_list<Keystroke> kOutputToFile = {Right(), Down(), Down(), Enter()};

TEST_F(TrapScenario, OutOfPaperAtLineTwentyAsksAtTheCursorAndGoesOnWithLineTwentyOne) {
  const std::vector<std::string> lines = PrintedLines();
  ASSERT_EQ(lines.size(), 48u);
  const std::size_t reached = 10;  // characters of line 20 that got onto the paper
  FailOnceAt({{Joined(lines, 0, 19).size() + reached, ENOSPC}});

  int prompts = 0;
  terminal.onIdle = [&] {
    if (!WaitsBehind(kPaperPrompt)) return;  // the menus after the listing: let the run end
    ++prompts;
    const Screen& s = screen();
    // Where the Print pull-down left the cursor, in the listing's colour, nothing before it.
    EXPECT_EQ(s.cursorRow(), 7);
    EXPECT_EQ(s.cursorColumn(), 49);
    EXPECT_EQ(CellText(s, 7, 1, 48), kPaperPrompt);
    for (int c = 1; c <= 48; ++c) ASSERT_EQ(s.cell(7, c).color, (CellColor{15, 0})) << "column " << c;
    EXPECT_EQ(printer.printed, Joined(lines, 0, 19) + lines[19].substr(0, reached));
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(prompts, 1);
  // Line 20 is not begun again, lines 1 to 19 are not repeated, and line 21 follows what of
  // line 20 was printed, on the same printed line.
  EXPECT_EQ(printer.printed, Joined(lines, 0, 19) + lines[19].substr(0, reached) + Joined(lines, 20, 48));
  EXPECT_EQ(printer.opens, 1);
  EXPECT_EQ(printer.closes, 1) << "the end of the run closes the connection";
  EXPECT_EQ(program.menu().state(), MenuState::BeginItem);
  EXPECT_TRUE(LooksLikeTheStartScreen(screen()));
}

TEST_F(TrapScenario, APrinterSwitchedOffAsksOnceForEveryLineInRedAfterAnEmptyLine) {
  printer.onWrite = [](std::size_t, std::uint8_t) { return -EIO; };
  std::vector<int> rows;
  terminal.onIdle = [&] {
    if (!WaitsBehind(kFaultPrompt)) return;
    const Screen& s = screen();
    const int row = s.cursorRow();
    rows.push_back(row);
    EXPECT_EQ(s.cursorColumn(), 54);
    EXPECT_EQ(CellText(s, row, 1, 53), kFaultPrompt);
    for (int c = 1; c <= 53; ++c)
      ASSERT_EQ(s.cell(row, c).color, (CellColor{4, 0})) << "row " << row << " column " << c;
    // One row between this prompt and the one before, where the answer ended its line.
    if (rows.size() > 1) {
      EXPECT_EQ(CellText(s, row - 2, 1, 53), kFaultPrompt) << "prompt " << rows.size();
      EXPECT_EQ(s.RowText(row - 1).find(kFaultPrompt), std::string::npos) << "prompt " << rows.size();
    }
    terminal.Type("\r");
  };
  Keys(kPrint);
  EXPECT_EQ(Run(), 0);

  ASSERT_EQ(rows.size(), 48u);
  // From row 7, where the pull-down left the cursor: rows 8, 10, ... 24, then the window scrolls.
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k], std::min<int>(8 + 2 * static_cast<int>(k), 24)) << k;
  EXPECT_TRUE(printer.printed.empty());
  EXPECT_EQ(printer.opens, 1) << "a fault keeps the connection";
  EXPECT_EQ(program.menu().state(), MenuState::BeginItem);
  EXPECT_TRUE(LooksLikeTheStartScreen(screen()));
}

// The red of a fault prompt stays set, so a later paper prompt is red too; it comes at the
// cursor with no empty line; a reply of two items is asked for again, and only one line is lost.
TEST_F(TrapScenario, APaperPromptAfterAFaultPromptIsRedAndSitsAtTheCursor) {
  const std::vector<std::string> lines = PrintedLines();
  FailOnceAt({{Joined(lines, 0, 2).size(), EIO}, {Joined(lines, 0, 4).size() - lines[2].size(), ENOSPC}});

  struct Prompt {
    std::string_view text;
    int row;
    CellColor color;
  };
  std::vector<Prompt> prompts;
  terminal.onIdle = [&] {
    const Screen& s = screen();
    for (std::string_view text : {kFaultPrompt, kPaperPrompt}) {
      if (!WaitsBehind(text)) continue;
      prompts.push_back({text, s.cursorRow(), s.cell(s.cursorRow(), 1).color});
      if (prompts.size() == 3) {
        EXPECT_EQ(CellText(s, 11, 1, 15), "Redo from start");
      }
      // The first paper prompt gets a reply of two items.
      terminal.Type(prompts.size() == 2 ? "a,b\r" : "\r");
    }
  };
  Keys(kPrint);
  EXPECT_EQ(Run(), 0);

  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[0].text, kFaultPrompt);
  EXPECT_EQ(prompts[0].row, 8);
  EXPECT_EQ(prompts[1].text, kPaperPrompt);
  EXPECT_EQ(prompts[1].row, 9) << "right where the answer to the fault prompt left the cursor";
  EXPECT_EQ(prompts[2].text, kPaperPrompt);
  EXPECT_EQ(prompts[2].row, 12) << "a row skipped, Redo from start, then the prompt again";
  for (const Prompt& p : prompts) EXPECT_EQ(p.color, (CellColor{4, 0})) << p.row;

  std::vector<std::string> sent = lines;
  sent.erase(sent.begin() + 4);  // line 5, out of paper
  sent.erase(sent.begin() + 2);  // line 3, the fault
  EXPECT_EQ(printer.printed, Joined(sent, 0, sent.size()));
}

TEST_F(TrapScenario, CtrlCAtAPrinterPromptStopsTheListingWithStatusZero) {
  const std::vector<std::string> lines = PrintedLines();
  FailOnceAt({{Joined(lines, 0, 19).size(), ENOSPC}});
  terminal.onIdle = [&] {
    if (WaitsBehind(kPaperPrompt)) terminal.Type("\x03");
  };
  Keys(kPrint);
  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(CellText(screen(), 7, 1, 55), std::string(kPaperPrompt) + "*Break*");
  EXPECT_EQ(CellText(screen(), 8, 1, 31), kHitAnyKey);
  EXPECT_EQ(printer.printed, Joined(lines, 0, 19)) << "nothing after the prompt";
  EXPECT_EQ(printer.closes, 1);
}

// A name that leads to no file (a link to nothing): the report of an unexpected code, cell for
// cell, and the run ends there.
TEST_F(TrapScenario, AnUnexpectedCodeIsReportedOnOneLineAndEndsTheRunWithStatusOne) {
  files.openError = ENOENT;
  Screen atNotice;
  int idles = 0;
  terminal.onIdle = [&] {
    ++idles;
    atNotice = screen();
    terminal.Type(" z");  // the key the notice waits for, and one more that nothing reads
  };
  Keys(kOutputToFile);
  EXPECT_EQ(Run(), 1);

  const std::string report = "Unexpected error code  53 at  0 ";
  ASSERT_EQ(report.size(), 32u);
  const Screen& s = screen();
  EXPECT_EQ(CellText(s, 7, 1, 32), report);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kCols; ++column) {
      if (row == 7 && column <= 32) {
        ASSERT_EQ(s.cell(row, column).color, (CellColor{7, 0})) << "column " << column;
      } else {
        // Nothing else is shown: no "Hit any key", no start screen again.
        ASSERT_EQ(s.cell(row, column), atNotice.cell(row, column)) << "row " << row << " column " << column;
      }
    }
  }
  EXPECT_EQ(s.cursorRow(), 8);
  EXPECT_EQ(s.cursorColumn(), 1);
  EXPECT_EQ(idles, 1) << "no key is awaited after the report";
  EXPECT_EQ(program.console().keyboard().size(), 1u);
  EXPECT_EQ(terminal.restores(), 1);
}

TEST_F(TrapScenario, ADiskThatFillsUpWhileTheListingIsWrittenReports61AndKeepsTheEarlierFile) {
  files.files["QUORVALE.NA"] = "earlier listing\r\n";
  files.room = 700;
  terminal.onIdle = [&] { terminal.Type(" "); };
  Keys(kOutputToFile);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(CellText(screen(), 7, 1, 32), "Unexpected error code  61 at  0 ");
  EXPECT_EQ(files.files["QUORVALE.NA"], "earlier listing\r\n");
  EXPECT_EQ(files.log.back(), "discard");
  EXPECT_EQ(std::count(files.log.begin(), files.log.end(), "discard"), 1) << "the end of the run finds it closed";
  EXPECT_EQ(std::count(files.log.begin(), files.log.end(), "commit"), 0);
}

// The listing's file refuses a block (75): the report, and the run ends there. The file with a
// block missing never takes the name, so the earlier listing stays, and the end has nothing
// more to report.
TEST_F(TrapScenario, ARefusedBlockEndsTheRunWithItsReportAndTheEarlierFileStays) {
  files.files["QUORVALE.NA"] = "earlier listing\r\n";
  files.writeError = EACCES;
  terminal.onIdle = [&] { terminal.Type(" "); };
  Keys(kOutputToFile);
  EXPECT_EQ(Run(), 1);

  const Screen& s = screen();
  EXPECT_EQ(CellText(s, 7, 1, 32), "Unexpected error code  75 at  0 ");
  EXPECT_EQ(s.cursorRow(), 8);
  EXPECT_EQ(s.cursorColumn(), 1);
  EXPECT_EQ(files.files["QUORVALE.NA"], "earlier listing\r\n");
  EXPECT_EQ(files.log.back(), "discard");
  EXPECT_EQ(std::count(files.log.begin(), files.log.end(), "commit"), 0);
}

// No printer at all, or one that never becomes ready: not a condition the operator can see
// to, so the first line ends the run with the report, in the listing's colour.
TEST_F(TrapScenario, APrinterThatIsMissingOrNeverReadyEndsTheRunAtTheFirstLine) {
  struct Case {
    const char* what;
    int openResult;
    int writeResult;
    ErrorCode code;
    int closes;
  };
  const Case cases[] = {
      // The numbers as the README and the manual page give them to the operator.
      {"missing", -ENOENT, 1, 68, 0},
      {"never ready", 0, 0, 24, 1},
  };
  for (const Case& c : cases) {
    ProgramHarness h;
    h.printer.openResult = c.openResult;
    h.printer.onWrite = [&c](std::size_t, std::uint8_t) { return c.writeResult; };
    h.Keys(kPrint).Keys({Keystroke::Char('z')});
    EXPECT_EQ(h.Run(), 1) << c.what;

    const Screen& s = h.screen();
    EXPECT_EQ(CellText(s, 7, 1, 32), "Unexpected error code  " + std::to_string(c.code) + " at  0 ") << c.what;
    EXPECT_EQ(s.cell(7, 1).color, (CellColor{15, 0})) << c.what;
    EXPECT_EQ(s.cursorRow(), 8) << c.what;
    EXPECT_EQ(s.RowText(9).find(kHitAnyKey), std::string::npos) << c.what;
    EXPECT_EQ(h.keyboard().size(), 1u) << c.what << ": the run ended there";
    EXPECT_EQ(h.printer.opens, 1) << c.what;
    EXPECT_EQ(h.printer.closes, c.closes) << c.what;
    EXPECT_TRUE(h.printer.printed.empty()) << c.what;
  }
}

// The resume rule on the steps of one action: the failing step is abandoned where it failed;
// after a printer code and the operator's Enter the next step runs, any other code ends the run.
TEST(ErrorTrapSteps, AFailingStepIsAbandonedAndOnlyThePrinterCodesGoOnWithTheNext) {
  struct Case {
    ErrorCode code;
    std::string done;
  };
  // Out of paper (27) and a printer fault (25) go on; a full disk (61) does not.
  for (const Case& c : {Case{27, "123"}, Case{25, "123"}, Case{61, "12"}}) {
    FakeTerminal terminal;
    Console console(terminal);
    ErrorTrap trap(console);
    trap.Arm();
    console.TypeAhead(Enter());  // the reply to a printer prompt
    std::string done;
    Steps steps(console);
    steps.Add([&] { done += '1'; });
    steps.Add([&] {
      done += '2';
      Raise(c.code);
      done += 'x';
    });
    steps.Add([&] { done += '3'; });
    if (c.done.size() == 3) {
      trap.Run(steps);
    } else {
      EXPECT_EQ(ExitStatusOf([&] { trap.Run(steps); }), 1);
    }
    EXPECT_EQ(done, c.done) << c.code;
  }
}

// The trap cannot take a failure while it is handling one, nor before it is armed. The first
// case is the paper prompt meeting the end of a standard input that is a file (62); neither
// can be brought about through the menus, so the trap is driven directly.
TEST(ErrorTrapUntrapped, AFailureTheTrapCannotTakeGetsTheReportAndAnEndOnAnError) {
  struct Case {
    const char* what;
    bool keyboard;
    bool armed;
    ErrorCode code;
    std::string firstRow;
    std::string message;
  };
  const Case cases[] = {
      {"the prompt fails while the trap is active", false, true, code::kOutOfPaper, std::string(kPaperPrompt),
       "Input past end of file"},
      {"not armed yet", true, false, code::kFileNotFound, "", "File not found"},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal(c.keyboard);
    terminal.CloseInput();
    Console console(terminal);
    ErrorTrap trap(console);
    if (c.armed) trap.Arm();
    bool wentOn = false;
    Steps steps(console);
    steps.Add([&] { Raise(c.code); });
    steps.Add([&] { wentOn = true; });
    const EndOfRun end = EndOf([&] { trap.Run(steps); });
    const Screen& s = console.screen();
    EXPECT_TRUE(end.onError) << c.what;
    EXPECT_EQ(end.exitStatus, 1) << c.what;
    EXPECT_FALSE(wentOn) << c.what;
    EXPECT_EQ(s.RowText(1).substr(0, c.firstRow.size()), c.firstRow) << c.what;
    const std::string row2 = s.RowText(2);
    EXPECT_TRUE(std::regex_match(row2.substr(0, c.message.size() + 50), UntrappedReport(c.message))) << row2;
    EXPECT_EQ(row2.substr(c.message.size() + 50), std::string(30 - c.message.size(), ' ')) << c.what;
    EXPECT_EQ(s.RowText(3), std::string(80, ' ')) << c.what;
  }
}

// Every code the program can report, with the message the operator reads for it, as the
// untrapped report shows it: written out here, not taken from the program's own table.
TEST(ErrorTrapUntrapped, EachCodeShowsTheMessageTheOperatorLooksUp) {
  const std::pair<ErrorCode, std::string> table[] = {
      {5, "Illegal function call"},   {24, "Device timeout"},          {25, "Device fault"},
      {27, "Out of paper"},           {52, "Bad file name or number"}, {53, "File not found"},
      {55, "File already open"},      {57, "Device I/O error"},        {61, "Disk full"},
      {62, "Input past end of file"}, {64, "Bad file name"},           {67, "Too many files"},
      {68, "Device unavailable"},     {70, "Permission denied"},       {71, "Disk not ready"},
      {72, "Disk-media error"},       {75, "Path/File access error"},  {76, "Path not found"},
  };
  for (const auto& [number, message] : table) {
    FakeTerminal terminal(false);
    terminal.CloseInput();
    Console console(terminal);
    ErrorTrap trap(console);
    Steps steps(console);
    steps.Add([number = number] { Raise(number); });
    EndOf([&] { trap.Run(steps); });
    const std::string row = console.screen().RowText(2);
    EXPECT_TRUE(std::regex_match(row.substr(0, message.size() + 50), UntrappedReport(message)))
        << number << ": " << row;
  }
  EXPECT_EQ(kErrorCodeMessages.size(), std::size(table)) << "a code the table above does not know";
}

}  // namespace
}  // namespace quorvale::testing
