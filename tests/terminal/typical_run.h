// The road of a typical run, taken in a real terminal: Enter on " Begin   ", the twelve answers
// for Smith, "y", the start screen again with SMITH.APP written, Left and Enter to the
// farewell, exit status 0 and the terminal as it was. Run on the built program and on the
// installed package alike.
#pragma once
#include <array>
#include <string>

#include "terminal/terminal_test_support.h"

namespace quorvale::testing {

// The answers that tests/fixtures/application_smith.expected holds; the empty first name
// keeps the blank between the names on line 1.
inline const std::array<std::string, 12> kSmithAnswers = {"",      "Smith",     "12 Elm Street", "Springfield",
                                                          "OR",    "Night Owl", "1-555-0100",    "1-555-0101",
                                                          "14400", "FrontRow",  "Annie",         "Wildcat"};

// Takes the program in `p` along the road, checking each screen and the file on the way;
// failures are reported to the running test.
void ExpectTypicalRun(const ProgramInTmux& p);

}  // namespace quorvale::testing
