#include "console/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "base/error_code.h"
#include "console/keystroke.h"
#include "console/run_end.h"
#include "support/failure_code.h"
#include "support/fake_terminal.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::CellText;
using testing::EndOf;

constexpr CellColor kShade{1, 3, false};
constexpr CellColor kEntry{14, 1, false};

class ConsoleFixture {
 public:
  explicit ConsoleFixture(bool keyboard = true, bool screen = true) : terminal(keyboard, screen), console(terminal) {
    console.ClearScreen();
  }

  void Type(std::string_view text) {
    for (char c : text) console.TypeAhead(Keystroke::Char(static_cast<std::uint8_t>(c)));
  }
  void Press(Keystroke k) { console.TypeAhead(k); }

  // A field as the applicant form draws it: a shaded bar, then the entry in another colour.
  void ShadedField(int row, int column) {
    console.SetColor(1, 3);
    console.Locate(row, column);
    console.PutText(std::string(20, '\xb0'));
    console.SetColor(14, 1);
    console.Locate(row, column);
  }

  const Screen& screen() { return console.screen(); }

  testing::FakeTerminal terminal;
  Console console;
};

const Keystroke kCtrlC = Keystroke::Char(3);
const Keystroke kCtrlT = Keystroke::Char(20);
const Keystroke kEnter = Keystroke::Char(13);
const Keystroke kLeft = Keystroke::Ext(ext::kLeft);

// The break sequence, and what the end of a run on an error then does on the console.

TEST(ConsoleBreak, CtrlCWritesBreakBehindTheTextThenHitAnyKeyOnTheNextRow) {
  ConsoleFixture f;
  f.ShadedField(5, 10);
  f.Type("abc");
  f.Press(kCtrlC);
  f.Type("xyz");  // typed ahead behind the break: thrown away
  const EndOfRun end = EndOf([&] { f.console.EditField(); });
  EXPECT_TRUE(end.onError);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(CellText(f.screen(), 5, 10, 11), "abc*Break*\xb0");
  for (int c = 10; c <= 12; ++c) EXPECT_EQ(f.screen().cell(5, c).color, kEntry) << c;
  for (int c = 13; c <= 19; ++c) EXPECT_EQ(f.screen().cell(5, c).color, kShade) << c;  // colours kept
  EXPECT_EQ(f.screen().RowText(6), std::string(80, ' '));  // the channels close before the last key

  const auto started = std::chrono::steady_clock::now();
  f.console.AskForAnyKey();
  // The pause before the key wait must not hold up a run whose input cannot bring a key.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
  EXPECT_EQ(CellText(f.screen(), 6, 1, 32), "Hit any key to return to system ");
  EXPECT_EQ(f.console.keyboard().size(), 0u);
  f.console.Restore();
  EXPECT_EQ(f.screen().cursorShape(), CursorShape::Hidden);
  EXPECT_EQ(f.terminal.restores(), 1);
}

TEST(ConsoleBreak, CtrlBreakInsideTheTextWritesOverIt) {
  ConsoleFixture f;
  f.ShadedField(5, 10);
  f.Type("abc");
  f.Press(kLeft);
  f.Press(kLeft);
  f.Press(Keystroke::BreakKey());
  EXPECT_TRUE(EndOf([&] { f.console.EditField(); }).onError);
  EXPECT_EQ(CellText(f.screen(), 5, 10, 9), "a*Break*\xb0");
  EXPECT_EQ(f.screen().cell(5, 11).color, kEntry);  // where the b stood
  EXPECT_EQ(f.screen().cell(5, 13).color, kShade);
}

TEST(ConsoleBreak, WithoutTheConsoleOnBothSidesNoKeyIsAskedFor) {
  for (bool keyboard : {false, true}) {
    ConsoleFixture f(keyboard, !keyboard);
    f.console.Locate(5, 1);
    if (keyboard) {
      f.Type("ab");
      f.Press(kCtrlC);
      f.Type("zz");
    } else {
      f.terminal.Type("ab\x03");
    }
    EXPECT_TRUE(EndOf([&] { f.console.EditField(); }).onError);
    f.console.AskForAnyKey();
    EXPECT_EQ(CellText(f.screen(), 5, 1, 10), "ab*Break* ");
    EXPECT_EQ(f.screen().RowText(6), std::string(80, ' ')) << "keyboard " << keyboard;
    EXPECT_EQ(f.console.keyboard().size(), 0u);
  }
}

TEST(ConsoleBreak, TheFunctionKeyLineGoesAtTheEnd) {
  ConsoleFixture f;
  f.console.Locate(5, 1);
  f.Press(kCtrlT);
  f.Press(kCtrlC);
  EndOf([&] { f.console.EditField(); });
  f.console.Restore();
  EXPECT_FALSE(f.screen().functionKeyLine());
  EXPECT_EQ(f.screen().RowText(25), std::string(80, ' '));
}

// The end of a run.

TEST(ConsoleEndOfRun, RestoringTheTerminalWritesNothingAndLeavesTheCursorWhereItStood) {
  ConsoleFixture f;
  f.console.Locate(10, 5);
  f.console.PutText("farewell");
  f.console.Restore();
  EXPECT_EQ(f.screen().RowText(11), std::string(80, ' '));
  EXPECT_EQ(f.screen().cursorRow(), 10);
  EXPECT_EQ(f.screen().cursorColumn(), 13);
  EXPECT_EQ(f.terminal.restores(), 1);
}

TEST(ConsoleEndOfRun, TheLastKeyIsAskedForOutsideTheTextWindow) {
  ConsoleFixture f;
  f.console.Locate(1, 1);
  f.console.PutText("top");
  f.console.Locate(24, 1);
  f.console.PutText("last");
  f.Type("qq");  // keys already typed do not answer the question
  f.console.AskForAnyKey();
  // The line end on row 24 went to row 25; the one on row 25 scrolled all 25 rows.
  EXPECT_EQ(CellText(f.screen(), 23, 1, 4), "last");
  EXPECT_EQ(CellText(f.screen(), 24, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(f.screen().RowText(25), std::string(80, ' '));
  EXPECT_NE(CellText(f.screen(), 1, 1, 3), "top");
  EXPECT_EQ(f.screen().cursorRow(), 25);
  EXPECT_EQ(f.screen().cursorColumn(), 1);
  EXPECT_EQ(f.console.keyboard().size(), 0u);
}

// PromptLine.

TEST(ConsolePromptLine, AnEmptyReplyEndsTheLineWithNoQuestionMark) {
  const std::string prompt = "Please put paper in the printer and press Enter.";
  ConsoleFixture f;
  f.console.Locate(10, 1);
  f.Press(kEnter);
  EXPECT_EQ(f.console.PromptLine(prompt), "");
  EXPECT_EQ(f.screen().RowText(10), prompt + std::string(80 - prompt.size(), ' '));
  EXPECT_EQ(f.screen().cursorRow(), 11);
  EXPECT_EQ(f.screen().cursorColumn(), 1);
  EXPECT_EQ(f.screen().cursorShape(), CursorShape::Hidden);

  f.Type("ok");
  f.Press(kEnter);
  EXPECT_EQ(f.console.PromptLine(prompt), "ok");
  EXPECT_EQ(CellText(f.screen(), 11, 1, prompt.size() + 3), prompt + "ok ");
}

TEST(ConsolePromptLine, ARefusedLineSkipsARowSaysRedoFromStartAndAsksAgain) {
  ConsoleFixture f;
  f.console.SetColor(11, 0);
  f.console.Locate(10, 1);
  f.Type("a,b");
  f.Press(kEnter);
  f.Type("\"a,b\"");
  f.Press(kEnter);
  EXPECT_EQ(f.console.PromptLine("Name"), "\"a,b\"");
  EXPECT_EQ(CellText(f.screen(), 10, 1, 8), "Namea,b ");
  EXPECT_EQ(f.screen().RowText(11), std::string(80, ' '));
  EXPECT_EQ(CellText(f.screen(), 12, 1, 16), "Redo from start ");
  EXPECT_EQ(f.screen().cell(12, 1).color, (CellColor{11, 0, false}));
  EXPECT_EQ(CellText(f.screen(), 13, 1, 10), "Name\"a,b\" ");
  EXPECT_EQ(f.screen().cursorRow(), 14);
  EXPECT_EQ(f.screen().cursorColumn(), 1);
}

TEST(ConsolePromptLine, APromptWrapsWhereItStandsAndTheReplyFollowsIt) {
  ConsoleFixture f;
  f.console.Locate(10, 70);
  f.Type("ok");
  f.Press(kEnter);
  f.console.PromptLine("0123456789ABCDEFGHIJ");
  EXPECT_EQ(CellText(f.screen(), 10, 70, 11), "0123456789A");
  EXPECT_EQ(CellText(f.screen(), 11, 1, 12), "BCDEFGHIJok ");
  EXPECT_EQ(f.screen().cursorRow(), 12);

  // A prompt that ends in column 80 has its reply on the next row.
  f.console.Locate(15, 61);
  f.Type("ok");
  f.Press(kEnter);
  f.console.PromptLine("0123456789ABCDEFGHIJ");
  EXPECT_EQ(CellText(f.screen(), 15, 61, 20), "0123456789ABCDEFGHIJ");
  EXPECT_EQ(CellText(f.screen(), 16, 1, 3), "ok ");
  EXPECT_EQ(f.screen().cursorRow(), 17);
}

TEST(ConsolePromptLine, TheSingleItemCheck) {
  struct Case {
    std::string_view line;
    bool single;
  };
  const Case cases[] = {
      {"", true},      {"   ", true},     {"abc", true},          {"  a b  ", true},  {"a,b", false},
      {",", false},    {"\"a,b\"", true}, {"  \"a,b\"   ", true}, {"\"a\" b", false}, {"\"a\"\"", false},
      {"\"a,b", true}, {"\"\"", true},    {"a\"b,c", false},      {"x\"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSingleItem(c.line), c.single) << c.line;
}

// The function-key line.

TEST(ConsoleFunctionKeyLine, CtrlTShowsItClearScreenKeepsItALaterCtrlTRemovesIt) {
  const std::string line = "1       2       3       4       5       6       7       8       9       10      ";
  ConsoleFixture f;
  f.console.SetColor(14, 1);
  f.console.Locate(5, 1);
  f.Type("ab");
  f.Press(kCtrlT);
  f.Type("c");
  f.Press(kEnter);
  EXPECT_EQ(f.console.EditField(), "abc");
  EXPECT_EQ(f.screen().RowText(25), line);
  EXPECT_EQ(f.screen().cell(25, 1).color, kEntry);
  EXPECT_EQ(f.screen().cursorRow(), 5);  // the cursor went back to the entry
  EXPECT_EQ(f.screen().cursorColumn(), 4);

  f.console.SetColor(7, 0);
  f.console.ClearScreen();
  EXPECT_EQ(f.screen().RowText(25), line);
  try {
    f.console.Locate(25, 1);
    ADD_FAILURE() << "Locate to row 25 was accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), code::kIllegalFunctionCall);
  }

  f.console.Locate(5, 1);
  f.Press(kCtrlT);
  f.Press(kEnter);
  f.console.EditField();
  EXPECT_EQ(f.screen().RowText(25), std::string(80, ' '));
  f.console.Locate(25, 1);
  EXPECT_EQ(f.screen().cursorRow(), 25);
}

// Standard input that is not a keyboard.

TEST(ConsolePipedInput, BytesAreKeys) {
  struct Case {
    std::string bytes;
    std::string line;
  };
  const Case cases[] = {
      {"abc\r", "abc"},
      {"ab\ncd\r", "abcd"},              // line feeds are ignored
      {"bc\x0b\x12\nXY\r", "XYbc"},      // even by insert mode, which Ctrl-J would end
      {"abc\bd\r", "abd"},               // 8 is Backspace
      {"abc\x1bxy\r", "xy"},             // 27 erases the line
      {std::string("a\0b\r", 4), "ab"},  // NUL is ignored
      {"\xfe\r", "\xfe"},                // 254 is text
      {"one\r\ntwo\r", "one"},
  };
  for (const Case& c : cases) {
    ConsoleFixture f(false);
    f.console.Locate(5, 1);
    f.terminal.Type(c.bytes);
    EXPECT_EQ(f.console.EditField(), c.line) << c.bytes;
  }
}

TEST(ConsolePipedInput, TheEndOfInputFailsWith62AndOnlyFullGroupsWereShown) {
  ConsoleFixture f(false);
  f.console.Locate(5, 1);
  f.terminal.Type(std::string(20, 'x'));
  f.terminal.CloseInput();
  try {
    f.console.EditField();
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), code::kInputPastEnd);
  }
  // Without a keyboard a group is placed only when it is full or before another key.
  EXPECT_EQ(CellText(f.screen(), 5, 1, 17), std::string(16, 'x') + " ");
}

// On the console the word moves and Ctrl-End come as the plain keys' bytes, with Ctrl held.
TEST(ConsoleEditField, CtrlKeysFromTheConsoleEditByWords) {
  ConsoleFixture f;
  const HeldModifiers ctrl{false, true, false};
  f.console.Locate(5, 10);
  f.terminal.Type("one two three");
  f.terminal.Type("\x1b[D", ctrl);   // word left: on the t of three
  f.terminal.Type("\x1b[D", ctrl);   // on the t of two
  f.terminal.Type("\x1b[C", ctrl);   // word right: on the t of three again
  f.terminal.Type("\x1b[D");         // Left: the blank before three
  f.terminal.Type("\x1b[4~", ctrl);  // Ctrl-End: deletes from there
  f.terminal.Type("\x1b[1~");        // Home
  f.terminal.Type("X");
  f.terminal.Type("\r");
  EXPECT_EQ(f.console.EditField(), "Xne two");
  EXPECT_EQ(CellText(f.screen(), 5, 10, 14), "Xne two       ");
}

TEST(ConsoleEditField, TheEndOfTheKeyboardEndsTheRunQuietly) {
  ConsoleFixture f;
  f.console.Locate(5, 1);
  f.Type("ab");
  const EndOfRun end = EndOf([&] { f.console.EditField(); });
  EXPECT_FALSE(end.onError);
  EXPECT_EQ(end.exitStatus, 0);
}

}  // namespace
}  // namespace quorvale
