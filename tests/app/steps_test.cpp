// The rule of steps: a failure abandons the rest of its step, the next step runs, and what the
// steps share lives as long as they do, not as long as the function that built them.
#include "app/steps.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace quorvale::testing
