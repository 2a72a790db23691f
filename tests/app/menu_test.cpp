/*
 * Each test feeds the program a scripted list of keystrokes and checks where the menu stands once
 * they run out. The state alone would miss stray drawing, so most checks also compare the screen,
 * either with a stored fixture or with the screen another key path left. Each path runs in a
 * harness of its own, so one path's drawing cannot hide another's mistake.
 */
#include <gtest/gtest.h>

#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/screen_text.h"

namespace quorvale::testing {
namespace {

// The screen and state after the start-up and the given keys (the run ends when they run out).
struct After {
  // The run is over when the constructor returns, so a longer path needs a new After with the
  // whole key list.
  explicit After(std::initializer_list<Keystroke> keys) {
    h.Keys(keys);
    h.Run();
  }
  ProgramHarness h;
};

TEST(Menu, StartScreenCellByCell) {
  After start({});
  EXPECT_EQ(start.h.program().menu().state(), MenuState::BeginItem);
  // Running out of keys counts as a normal end, not a failure.
  EXPECT_EQ(start.h.exitStatus(), 0);
  ExpectScreenMatchesFixture(start.h.screen(), "start_screen.txt");
}

TEST(Menu, LetteredTransitionsDrawTheirPieces) {
  After a({Down()});
  EXPECT_EQ(a.h.program().menu().state(), MenuState::ExitItem);
  ExpectScreenMatchesFixture(a.h.screen(), "menu_exit_item.txt");
  EXPECT_EQ(a.h.screen().foreground(), 7);  // (A) leaves 7 on 0 set
  EXPECT_EQ(a.h.screen().background(), 0);

  After c({Right()});
  EXPECT_EQ(c.h.program().menu().state(), MenuState::ViewItem);
  ExpectScreenMatchesFixture(c.h.screen(), "menu_view_item.txt");

  After e({Left()});
  EXPECT_EQ(e.h.program().menu().state(), MenuState::ExitTitle);
  ExpectScreenMatchesFixture(e.h.screen(), "menu_exit_title.txt");

  After f({Right(), Down(), Down()});
  EXPECT_EQ(f.h.program().menu().state(), MenuState::OutputItem);
  ExpectScreenMatchesFixture(f.h.screen(), "menu_output_item.txt");

  // (B) and (D) bring back exactly what the start screen and (C) showed.
  After start({});
  // Comparing cells catches a highlight left behind on the way back, which the state check would
  // miss.
  After b({Down(), Up()});
  EXPECT_EQ(b.h.program().menu().state(), MenuState::BeginItem);
  EXPECT_TRUE(SameCells(b.h.screen(), start.h.screen()));
  After d({Right(), Down(), Up()});
  EXPECT_EQ(d.h.program().menu().state(), MenuState::ViewItem);
  EXPECT_TRUE(SameCells(d.h.screen(), c.h.screen()));
  // Right from Exit goes round to the first pull-down; Left from Exit opens the Echos one.
  After round({Left(), Right()});
  EXPECT_EQ(round.h.program().menu().state(), MenuState::BeginItem);
  After back({Left(), Left()});
  EXPECT_TRUE(SameCells(back.h.screen(), c.h.screen()));
}

TEST(Menu, LeftFromAnEchosItemRepaintsBackdropAndTitle) {
  After start({});
  // These paths leave by Left from ViewItem, PrintItem and OutputItem in turn, and must end on the
  // same screen.
  for (auto keys : {std::initializer_list<Keystroke>{Right(), Left()},
                    {Right(), Down(), Left()},
                    {Right(), Down(), Down(), Left()}}) {
    After left(keys);
    EXPECT_EQ(left.h.program().menu().state(), MenuState::BeginItem);
    EXPECT_TRUE(SameCells(left.h.screen(), start.h.screen()));
  }
}

TEST(Menu, UnusedKeysBeepAndChangeNothing) {
  struct Case {
    std::initializer_list<Keystroke> reach;
    MenuState state = MenuState::BeginItem;
    std::initializer_list<Keystroke> beeping;
  };
  const Keystroke letter = Keystroke::Char('x'), digit = Keystroke::Char('5'), tab = Keystroke::Char(9),
                  f1 = Keystroke::Ext(ext::kF1), ctrlC = Keystroke::Char(3);
  // Up on a pull-down's first item and Down on its last must beep, while Left and Right go round.
  const Case cases[] = {
      {{}, MenuState::BeginItem, {Up(), letter, digit, Esc(), tab, f1, ctrlC}},
      {{Down()}, MenuState::ExitItem, {Down(), letter, Esc()}},
      {{Right()}, MenuState::ViewItem, {Up(), letter, f1}},
      {{Right(), Down()}, MenuState::PrintItem, {digit, tab}},
      {{Right(), Down(), Down()}, MenuState::OutputItem, {Down(), Esc()}},
      {{Left()}, MenuState::ExitTitle, {Up(), Down(), letter}},
  };
  for (const Case& c : cases) {
    After reached(c.reach);
    // The second run repeats the reaching keys and adds the beeping ones. Subtracting the first
    // run's bells leaves one per added key, 7 for the first row.
    ProgramHarness h;
    h.Keys(c.reach).Keys(c.beeping);
    h.Run();
    EXPECT_EQ(h.program().menu().state(), c.state);
    EXPECT_TRUE(SameCells(h.screen(), reached.h.screen()));
    EXPECT_EQ(h.screen().bellCount() - reached.h.screen().bellCount(), static_cast<int>(c.beeping.size()));
  }
}

TEST(Menu, DiscardedKeystrokesAreNotAnswered) {
  ProgramHarness h;
  // Down comes last to show that the program still reads keys after the two it passes over
  // silently.
  h.Keys({Keystroke::Discard(), Keystroke::BreakKey(), Down()});
  h.Run();
  EXPECT_EQ(h.screen().bellCount(), 0);
  EXPECT_EQ(h.program().menu().state(), MenuState::ExitItem);
}

TEST(Menu, KeysTypedAheadAreActedOnInOrder) {
  ProgramHarness h;
  // Right and the two Downs reach OutputItem, Up moves back within that pull-down, Left returns to
  // BeginItem and Down gives ExitItem.
  h.Keys({Right(), Down(), Down(), Up(), Left(), Down()});
  h.Run();
  EXPECT_EQ(h.program().menu().state(), MenuState::ExitItem);
}

}  // namespace
}  // namespace quorvale::testing
