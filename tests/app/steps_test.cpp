// The rule of steps: a failure abandons the rest of its step, the next step runs, and what the
// steps share lives as long as they do, not as long as the function that built them. Steps
// refer to their texts: what they keep lives as long as they do too.
#include "app/steps.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/error_trap.h"
#include "base/error_code.h"
#include "console/console.h"
#include "console/keystroke.h"
#include "support/fake_terminal.h"

namespace quorvale::testing {
namespace {

// Built here and run after this function has returned. The first step sets the word only when
// told to, then fails out of paper; the second writes down what it finds.
Steps WordSteps(Console& console, bool setBeforeFailing, std::vector<std::string>& seen) {
  Steps s(console);
  std::string& word = s.Shared(std::string("as it started"));
  s.Add([&word, setBeforeFailing] {
    if (setBeforeFailing) word = "set";
    Raise(code::kOutOfPaper);
    word = "never";  // the rest of a failed step is abandoned
  });
  s.Add([&word, &seen] { seen.push_back(word); });
  return s;
}

TEST(Steps, AfterAFailedStepTheNextFindsTheSharedStateAsTheFailedOneLeftIt) {
  for (bool setBeforeFailing : {false, true}) {
    FakeTerminal terminal;
    Console console(terminal);
    ErrorTrap trap(console);
    trap.Arm();
    console.TypeAhead(Keystroke::Char(13));  // the Enter the paper prompt waits for
    std::vector<std::string> seen;
    const Steps steps = WordSteps(console, setBeforeFailing, seen);
    trap.Run(steps);
    EXPECT_EQ(seen, std::vector<std::string>{setBeforeFailing ? "set" : "as it started"});
  }
}

// A step refers to its text: a std::string, which could be gone before the step runs, is
// refused where the steps are built, and goes through Keep instead.
template <class T>
constexpr bool kLineTakes = requires(Steps& s, T text) {
  s.Line(std::forward<T>(text));
};
template <class T>
constexpr bool kPutTakes = requires(Steps& s, T text) {
  s.Put(1, 1, std::forward<T>(text));
};
static_assert(kLineTakes<const char (&)[4]> && kLineTakes<std::string_view>);
static_assert(!kLineTakes<std::string> && !kLineTakes<std::string&> && !kLineTakes<const std::string&>);
static_assert(kPutTakes<const char (&)[4]> && kPutTakes<std::string_view>);
static_assert(!kPutTakes<std::string> && !kPutTakes<std::string&> && !kPutTakes<const std::string&>);

// Steps built in one place and run after they were moved, the way every screen's steps are
// returned to the trap: each kept text, short or long, is still the text it was.
TEST(Steps, KeptTextsOutliveTheTextsTheyWereMadeFromAndAMoveOfTheSteps) {
  FakeTerminal terminal;
  Console console(terminal);
  ErrorTrap trap(console);
  trap.Arm();
  const auto build = [&console] {
    Steps s(console);
    s.Color(14, 1);
    s.Put(3, 5, s.Keep(std::string("short")));
    std::string made(70, 'L');
    s.Put(4, 5, s.Keep(made));
    made.assign(70, 'x');  // the kept copy is not this string
    s.Locate(5, 5);
    s.Line("a literal");
    s.Frame(6, 8, 5, 3);
    return s;
  };
  Steps built = build();
  const Steps moved = std::move(built);
  trap.Run(moved);
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.RowText(3).substr(4, 5), "short");
  EXPECT_EQ(screen.RowText(4).substr(4, 70), std::string(70, 'L'));
  EXPECT_EQ(screen.RowText(5).substr(4, 9), "a literal");
  EXPECT_EQ(screen.RowText(6).substr(4, 5), "\xD5\xCD\xCD\xCD\xB8");
  EXPECT_EQ(screen.RowText(7).substr(4, 5), "\xB3   \xB3");
  EXPECT_EQ(screen.RowText(8).substr(4, 5), "\xD4\xCD\xCD\xCD\xBE");
  EXPECT_EQ(screen.cell(4, 5).color, (CellColor{14, 1, false}));
  EXPECT_EQ(screen.cursorRow(), 9);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

}  // namespace
}  // namespace quorvale::testing
