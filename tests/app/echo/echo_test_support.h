// What the echo tests share: the screen the Echos actions start from, a terminal that lets a
// test look at the screen each time the program waits for a key, the start screen to come back
// to, and byte fixtures.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/error_trap.h"
#include "app/menu_screens.h"
#include "console/console.h"
#include "support/fake_terminal.h"
#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/screen_text.h"

namespace quorvale::testing {

// The start screen after Right from " Begin   " and Down to the given item: the Echos
// pull-down open on it.
inline void DrawEchosPullDownOpen(Console& console, MenuState highlighted) {
  ErrorTrap trap(console);
  trap.Run(StartScreen(console));
  trap.Run(OpenEchosPullDown(console, MenuState::ViewItem));
  if (highlighted != MenuState::ViewItem) trap.Run(HighlightItem(console, highlighted));
}

// Calls onIdle whenever the program sleeps for a key with nothing typed; onIdle may type one.
class WatchedTerminal : public FakeTerminal {
 public:
  std::function<void()> onIdle;

  bool WaitForInput(int timeoutMs) override {
    if (timeoutMs < 0 && !inputPending() && onIdle) onIdle();
    return FakeTerminal::WaitForInput(timeoutMs);
  }
};

// Whether the screen shows the start screen: its text and colours, leaving out the invisible
// foreground of blanks (they keep whatever colour was current when the screen was cleared).
inline bool LooksLikeTheStartScreen(const Screen& actual) {
  ProgramHarness start;
  start.Run();
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& a = actual.cell(r, c);
      const Cell& e = start.screen().cell(r, c);
      if (a.ch != e.ch || a.color.bg != e.color.bg || (e.ch != ' ' && a.color.fg != e.color.fg)) return false;
    }
  }
  return true;
}

// Compares bytes with tests/fixtures/<name>, which is written when missing (check it by eye,
// then keep it); reports the first line that differs.
inline void ExpectBytesMatchFixture(const std::string& actual, const std::string& name) {
  std::string expected;
  if (!LoadFixture(actual, name, expected) || expected == actual) return;
  std::istringstream e(expected), a(actual);
  std::string el, al;
  int line = 0;
  for (;;) {
    ++line;
    const bool moreExpected = static_cast<bool>(std::getline(e, el));
    const bool moreActual = static_cast<bool>(std::getline(a, al));
    if (!moreExpected && !moreActual) break;
    if (el != al || moreExpected != moreActual) {
      ADD_FAILURE() << "bytes differ from fixture " << name << " at line " << line
                    << "\n  expected: " << (moreExpected ? el : "<end>")
                    << "\n  actual:   " << (moreActual ? al : "<end>");
      return;
    }
  }
  ADD_FAILURE() << "bytes differ from fixture " << name << " (" << expected.size() << " bytes expected, "
                << actual.size() << " written)";
}

}  // namespace quorvale::testing
