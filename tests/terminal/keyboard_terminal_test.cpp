// The keyboard of a real terminal: keys typed faster than the program answers them are all
// acted on, in order, and a program waiting for a key sleeps instead of using the processor.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "terminal/terminal_test_support.h"

namespace quorvale::testing {
namespace {

using namespace std::chrono_literals;

// One send-keys, so the terminal gets the whole burst at once while the menus draw.
TEST(TerminalKeyboard, MenuMovesSentInOneBurstEndWhereTheModelEnds) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  p.tmux.Tmux({"send-keys", "Right", "Down", "Down", "Up", "Left", "Down"});
  ExpectShownFixture(p.tmux, "menu_exit_item.txt");
}

// The program is stopped while the keys are typed, so every one of them waits in the
// terminal before any is answered: menu moves, then the form's first answers.
TEST(TerminalKeyboard, KeysTypedWhileTheProgramCannotAnswerArriveInOrder) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  const pid_t pid = p.tmux.ChildNamed("quorvale");
  ASSERT_GT(pid, 0);
  struct ContinueAtEnd {  // a stopped program would outlive the pane
    explicit ContinueAtEnd(pid_t p) : pid(p) {}
    pid_t pid;
    ContinueAtEnd(const ContinueAtEnd&) = delete;
    ContinueAtEnd& operator=(const ContinueAtEnd&) = delete;
    ~ContinueAtEnd() { kill(pid, SIGCONT); }
  } const continueAtEnd{pid};
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  p.tmux.Keys({"Right", "Down", "Left", "Down", "Up", "Enter"});  // back on " Begin   ", then the form
  p.tmux.Literal("Typed ahead");
  p.tmux.Keys({"BSpace", "BSpace", "Home", "IC"});
  p.tmux.Literal("My ");
  p.tmux.Keys({"Enter"});
  p.tmux.Literal("Smith");
  const std::string whileStopped = ShownScreen(p.tmux);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  EXPECT_EQ(whileStopped, WithoutBlankForegrounds(ReadFileBytes(FixturePath("start_screen.txt"))))
      << "a key was answered before the burst ended";

  const Keystroke home = Keystroke::Ext(ext::kHome), ins = Keystroke::Ext(ext::kIns), bs = Keystroke::Char(8);
  ProgramHarness h;
  h.Keys({Right(), Down(), Left(), Down(), Up(), Enter()}).Type("Typed ahead").Keys({bs, bs, home, ins});
  h.Type("My ").Keys({Enter()}).Type("Smith");
  h.Run();
  const std::string model = ScreenToFixtureText(h.screen());
  ASSERT_TRUE(ExpectShown(p.tmux, model, "the model's screen after the same keys"));
  EXPECT_EQ(ShownText(p.tmux, 7, 34, 13), "My Typed ahe ");
  EXPECT_EQ(ShownText(p.tmux, 8, 34, 6), "Smith\u2591");  // typed over the start of the bar
  ExpectFormat(p.tmux, "#{cursor_flag} #{cursor_x} #{cursor_y}", "1 38 7", "the cursor behind Smith on row 8");
}

// A shell or program before this one left the pane's cursor keys in application mode, where
// the plain arrows come as SS3: the program puts them back to normal mode, so that Left is Left
// and not the word to the left.
TEST(TerminalKeyboard, ArrowsStayArrowsWhereAnEarlierProgramLeftApplicationCursorKeys) {
  REQUIRE_TMUX();
  ProgramInTmux p("printf '\\033[?1h';");
  ASSERT_TRUE(p.StartScreenShown());
  ExpectFormat(p.tmux, "#{keypad_cursor_flag}", "0", "cursor keys in normal mode");
  p.tmux.Keys({"Enter"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "form_drawn.txt"));
  p.tmux.Literal("ab cd");
  p.tmux.Keys({"Left"});
  p.tmux.Literal("X");
  const auto c = [](char ch) { return Keystroke::Char(static_cast<std::uint8_t>(ch)); };
  EXPECT_TRUE(ExpectShown(p.tmux, ModelScreenAfter({Enter(), c('a'), c('b'), c(' '), c('c'), c('d'), Left(), c('X')}),
                          "\"ab cX\" in the first field"));
}

// A spinning wait would use about one tick per 10 ms; a sleeping one uses none.
TEST(TerminalKeyboard, WaitingForAKeyUsesNoProcessorTime) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_TRUE(p.StartScreenShown());
  const pid_t pid = p.tmux.ChildNamed("quorvale");
  ASSERT_GT(pid, 0);

  const auto ticksWhileIdle = [&](std::chrono::milliseconds idle) {
    const long before = CpuTicks(pid);
    std::this_thread::sleep_for(idle);
    const long after = CpuTicks(pid);
    return before < 0 || after < 0 ? -1 : after - before;
  };
  const long onTheMenus = ticksWhileIdle(2000ms);
  EXPECT_GE(onTheMenus, 0);
  EXPECT_LT(onTheMenus, 5) << "clock ticks used in 2 s on the menus";

  p.tmux.Keys({"Enter"});
  ASSERT_TRUE(ExpectShownFixture(p.tmux, "form_drawn.txt"));
  const long inAField = ticksWhileIdle(1000ms);
  EXPECT_GE(inAField, 0);
  EXPECT_LT(inAField, 5) << "clock ticks used in 1 s waiting in the first field";
}

}  // namespace
}  // namespace quorvale::testing
