// The applicant form in a real terminal: drawn as the model draws it, and answers edited with
// the terminal's own Home, Insert and Backspace keys shown as edited.
#include <gtest/gtest.h>

#include "terminal/terminal_test_support.h"

namespace quorvale::testing {
namespace {

TEST(TerminalForm, DrawnFormEqualsTheFixtureWithTheCursorOnTheFirstBar) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  p.tmux.Keys({"Enter"});
  ExpectShownFixture(p.tmux, "form_drawn.txt");
  ExpectFormat(p.tmux, "#{cursor_flag} #{cursor_x} #{cursor_y}", "1 33 6", "the cursor on row 7, column 34");
}

// The program leaves the keypad in its numeric mode, where tmux sends the keypad's Enter as a
// line feed and its digits as digits: Enter opens the form and ends the answers all the same.
TEST(TerminalForm, TheKeypadsEnterAndDigitsWorkAsTheMainKeys) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  EXPECT_EQ(p.tmux.Format("#{keypad_flag}"), "0") << "the keypad stays numeric";
  p.tmux.Keys({"KPEnter"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "form_drawn.txt"));
  p.tmux.Literal("Ann");
  p.tmux.Keys({"KPEnter", "KP1", "KP2", "KP0", "KP."});
  ASSERT_TRUE(p.tmux.WaitForText("120.\u2591"));
  ExpectFormat(p.tmux, "#{cursor_x} #{cursor_y}", "37 7", "the cursor behind the digits on the second bar");
  EXPECT_EQ(ShownText(p.tmux, 7, 34, 4), "Ann ");
}

TEST(TerminalForm, AnswersEditedWithHomeInsAndBackspaceShowTheEditedText) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  p.tmux.Keys({"Enter"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "form_drawn.txt"));

  // Overwrite first: Home and a letter replace the first one.
  p.tmux.Literal("xnn");
  p.tmux.Keys({"Home"});
  p.tmux.Literal("A");
  ASSERT_TRUE(p.tmux.WaitForText("Ann\u2591"));
  ExpectFormat(p.tmux, "#{cursor_x} #{cursor_y}", "34 6", "the cursor on the second letter");
  p.tmux.Keys({"Enter"});

  // Insert: Home, Ins and text go in front; Backspace takes back a typo at the end.
  p.tmux.Literal("mithh");
  p.tmux.Keys({"BSpace", "Home", "IC"});
  p.tmux.Literal("S");
  ASSERT_TRUE(p.tmux.WaitForText("Smith\u2591"));
  ExpectFormat(p.tmux, "#{cursor_x} #{cursor_y}", "34 7", "the cursor behind the inserted S");
  p.tmux.Keys({"Enter"});

  // Backspace at the start deletes the character under the cursor.
  p.tmux.Literal("x12 Elm Street");
  p.tmux.Keys({"Home", "BSpace", "Enter"});

  const Keystroke home = Keystroke::Ext(ext::kHome), ins = Keystroke::Ext(ext::kIns), bs = Keystroke::Char(8);
  ProgramHarness h;
  h.Keys({Enter()}).Type("xnn").Keys({home}).Type("A").Keys({Enter()});
  h.Type("mithh").Keys({bs, home, ins}).Type("S").Keys({Enter()});
  h.Type("x12 Elm Street").Keys({home, bs, Enter()});
  h.Run();
  ASSERT_TRUE(ExpectShown(p.tmux, ScreenToFixtureText(h.screen()), "the model's form after the same keys"));
  EXPECT_EQ(ShownText(p.tmux, 7, 34, 4), "Ann ");
  EXPECT_EQ(ShownText(p.tmux, 8, 34, 6), "Smith ");
  EXPECT_EQ(ShownText(p.tmux, 9, 34, 14), "12 Elm Street ");
  const auto cells = ParseCapture(p.tmux.Capture(true));
  EXPECT_EQ(cells[8][33].fg, 3) << "answers in 3 on 0";
  EXPECT_EQ(cells[8][33].bg, 0);
  EXPECT_EQ(ShownText(p.tmux, 10, 34, 3), "\u2591\u2591\u2591") << "the fourth bar waits";
}

}  // namespace
}  // namespace quorvale::testing
