// The program on the Linux console itself: a Debian kernel under QEMU, the program on tty1,
// keys typed through the emulated keyboard. The screen, the word moves and Ctrl-End that the
// console sends as plain keys, the console's own cursor shapes, the road to SMITH.APP, the
// farewell and the exit status.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "linux_console/console_vm.h"
#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "terminal/terminal_test_support.h"

namespace quorvale::testing {
namespace {

// The answers that tests/fixtures/application_smith.expected holds.
const std::array<std::string, 12> kAnswers = {"",      "Smith",     "12 Elm Street", "Springfield",
                                              "OR",    "Night Owl", "1-555-0100",    "1-555-0101",
                                              "14400", "FrontRow",  "Annie",         "Wildcat"};
// Long enough that Ctrl or Shift is still down when the program, in a slow emulated machine,
// reads the key and asks the kernel.
constexpr int kModifierHoldMs = 300;
constexpr int kFirstFieldRow = 7;
constexpr int kFieldColumn = 34;

// The console's cursor sizes in the VGA text mode's 16-line cells: the first line it covers.
constexpr int kUnderline = 13;
constexpr int kLowerHalf = 8;

class OnTheConsole {
 public:
  explicit OnTheConsole(ConsoleVm& vm) : vm_(vm) {}

  // A blank cell's foreground shows only under a visible cursor, which the console draws in it.
  bool Shows(const std::string& expected, const std::string& what) {
    ConsoleScreen last;
    std::string wanted, shown;
    auto same = [&](const ConsoleScreen& s) {
      const int start = vm_.CursorStart();
      const bool cursorShown = start >= 0 && start < 16;  // a first scan line inside the cell
      const int row = cursorShown ? s.cursorRow : 0, column = cursorShown ? s.cursorColumn : 0;
      wanted = WithoutBlankForegrounds(expected, row, column);
      shown = WithoutBlankForegrounds(s.fixture, row, column);
      return shown == wanted;
    };
    if (vm_.WaitForScreen(same, last)) return true;
    ADD_FAILURE() << "the console does not show " << what << ":\n" << ScreenDifferences(wanted, shown);
    return false;
  }

  // Waits until the field on `row` shows `text` and the cursor stands `position` cells into it.
  bool FieldShows(int row, const std::string& text, int position, const std::string& what) {
    ConsoleScreen last;
    const int length = static_cast<int>(text.size());
    auto ready = [&](const ConsoleScreen& s) {
      return s.Text(row, kFieldColumn, length) == text && s.cursorRow == row &&
             s.cursorColumn == kFieldColumn + position;
    };
    if (vm_.WaitForScreen(ready, last, std::chrono::seconds(15))) return true;
    ADD_FAILURE() << what << ": the field shows \"" << last.Text(row, kFieldColumn, length)
                  << "\" with the cursor at row " << last.cursorRow << ", column " << last.cursorColumn
                  << "; expected \"" << text << "\" at column " << kFieldColumn + position;
    return false;
  }

  void ExpectCursor(int start, const std::string& what) {
    int shown = -1;
    // The cursor takes its shape as the frame that shows it ends.
    TmuxSession::WaitUntil([&] { return (shown = vm_.CursorStart()) == start; }, std::chrono::seconds(10));
    EXPECT_EQ(shown, start) << what << " (the cursor's first scan line; " << kUnderline << " is an underline, "
                            << kLowerHalf << " the lower half, 31 hidden)";
  }

  void ExpectInFront(const std::string& tty, const std::string& what) {
    std::string shown;
    TmuxSession::WaitUntil([&] { return (shown = vm_.ActiveConsole()) == tty; }, std::chrono::seconds(10));
    EXPECT_EQ(shown, tty) << what;
  }

 private:
  ConsoleVm& vm_;
};

TEST(TerminalLinuxConsole, TheRoadOnTty1WithTheConsolesOwnKeysAndCursors) {
  std::string problem;
  std::unique_ptr<ConsoleVm> vm = ConsoleVm::Boot(problem);
  if (!vm && problem.starts_with("skipped:")) GTEST_SKIP() << problem;
  ASSERT_TRUE(vm) << problem;
  OnTheConsole console(*vm);

  ASSERT_TRUE(console.Shows(ReadFileBytes(FixturePath("start_screen.txt")), "the start screen"));
  vm->Key("ret");
  ASSERT_TRUE(console.Shows(ReadFileBytes(FixturePath("form_drawn.txt")), "the form"));
  console.ExpectCursor(kUnderline, "overwrite mode in the first field");
  vm->Key("ret");

  // Alt with the arrows and the function keys switch consoles; the program never sees them.
  const int lastName = kFirstFieldRow + 1;
  vm->Type(kAnswers[1]);
  ASSERT_TRUE(console.FieldShows(lastName, "Smith", 5, "typed"));
  vm->Key("alt-f2", kModifierHoldMs);
  console.ExpectInFront("tty2", "Alt-F2");
  vm->Key("alt-f1", kModifierHoldMs);
  console.ExpectInFront("tty1", "Alt-F1");
  vm->Key("alt-left", kModifierHoldMs);  // the console before, round to the last one
  console.ExpectInFront("tty2", "Alt-Left");
  vm->Key("alt-right", kModifierHoldMs);
  console.ExpectInFront("tty1", "Alt-Right");
  vm->Type("!");
  ASSERT_TRUE(console.FieldShows(lastName, "Smith!", 6, "no key reached the field"));
  vm->Key("backspace");
  vm->Key("ret");

  // The street, edited with the keys the console sends as the plain ones.
  const int street = kFirstFieldRow + 2;
  vm->Type("12 Stree junk");
  ASSERT_TRUE(console.FieldShows(street, "12 Stree junk", 13, "typed"));
  vm->Key("ctrl-left", kModifierHoldMs);
  ASSERT_TRUE(console.FieldShows(street, "12 Stree junk", 9, "Ctrl-Left goes to the start of the word"));
  vm->Key("ctrl-end", kModifierHoldMs);
  ASSERT_TRUE(console.FieldShows(street, "12 Stree     ", 9, "Ctrl-End deletes to the end of the line"));
  vm->Key("backspace");
  vm->Key("ctrl-left", kModifierHoldMs);
  ASSERT_TRUE(console.FieldShows(street, "12 Stree", 3, "Ctrl-Left again"));
  vm->Key("insert");
  console.ExpectCursor(kLowerHalf, "insert mode");
  vm->Type("Elm ");
  ASSERT_TRUE(console.FieldShows(street, "12 Elm Stree", 7, "inserted"));
  vm->Key("ctrl-right", kModifierHoldMs);
  ASSERT_TRUE(console.FieldShows(street, "12 Elm Stree", 12, "Ctrl-Right goes past the last word"));
  console.ExpectCursor(kUnderline, "a move ends insert mode");
  vm->Type("t");
  vm->Key("ret");

  // Shift-Tab beeps where Tab would put blanks in; Ctrl-Home beeps where Home would move.
  const int city = kFirstFieldRow + 3;
  vm->Type("Spring");
  ASSERT_TRUE(console.FieldShows(city, "Spring", 6, "typed"));
  vm->Key("shift-tab", kModifierHoldMs);
  vm->Type("field");
  ASSERT_TRUE(console.FieldShows(city, "Springfield", 11, "Shift-Tab is no Tab"));
  vm->Key("ret");
  vm->Type(kAnswers[4]);
  vm->Key("ret");
  const int board = kFirstFieldRow + 5;
  vm->Type("Night");
  ASSERT_TRUE(console.FieldShows(board, "Night", 5, "typed"));
  vm->Key("ctrl-home", kModifierHoldMs);
  vm->Type(" Owl");
  ASSERT_TRUE(console.FieldShows(board, "Night Owl", 9, "Ctrl-Home is no Home"));
  vm->Key("ret");
  for (std::size_t i = 6; i < 11; ++i) {
    vm->Type(kAnswers[i]);
    vm->Key("ret");
  }
  // The last field ends in insert mode, so that the end must put the console's cursor back.
  const int software = kFirstFieldRow + 11;
  vm->Type("Wild");
  vm->Key("insert");
  vm->Type("cat");
  ASSERT_TRUE(console.FieldShows(software, "Wildcat", 7, "typed"));
  console.ExpectCursor(kLowerHalf, "insert mode in the last field");
  vm->Key("ret");
  ConsoleScreen last;
  ASSERT_TRUE(vm->WaitForScreen(
      [](const ConsoleScreen& s) { return s.Text(20, 7, 50) == "Does the above information look correct? (Y/N/ESC)"; },
      last))
      << "the closing question";
  vm->Type("y");

  ASSERT_TRUE(console.Shows(ReadFileBytes(FixturePath("start_screen.txt")), "the start screen after the file"));
  EXPECT_EQ(vm->File("SMITH.APP"), ReadFileBytes(FixturePath("application_smith.expected")));

  vm->Key("left");
  vm->Key("ret");
  std::optional<int> status;
  TmuxSession::WaitUntil([&] { return (status = vm->ExitStatus()).has_value(); }, std::chrono::seconds(20));
  EXPECT_EQ(status, 0);
  ProgramHarness model;
  model.Keys({Enter()});
  for (const std::string& answer : kAnswers) model.Line(answer);
  model.Type("y").Keys({Left(), Enter()});
  EXPECT_EQ(model.Run(), 0);
  console.Shows(ScreenToFixtureText(model.screen()), "the model's farewell");
  console.ExpectCursor(kUnderline, "the console's own cursor, shown again after the end");
}

}  // namespace
}  // namespace quorvale::testing
