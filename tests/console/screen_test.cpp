/*
 * Drives a Screen through its calls and checks the cursor, cells, colours and counters they leave
 * behind. Rows and columns count from 1; column 81 is a pending state, in which the row is full
 * but the step to the next row is not yet taken. Rows 1 to 24 scroll as the text window while row
 * 25 stays put. The cursor, colour and control code tables give each case a new Screen, so no case
 * leans on the one before it.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/error_code.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::CellText;

// Fills the row exactly and leaves the cursor at the pending column 81. That causes no scroll even
// on row 25, but the caller must call Locate before writing elsewhere.
void FillRow(Screen& s, int row, char ch) {
  s.Locate(row, 1);
  s.PutText(std::string(80, ch));
}

// The row and column are where the cursor must stand after act has run on a new Screen.
struct CursorCase {
  const char* name;
  std::function<void(Screen&)> act;
  int row, column;
};

TEST(ScreenCursor, WritingMovesTheCursorAsTheFitRuleAndLineEndSay) {
  const CursorCase cases[] = {
      {"78 chars from row 23 end on row 24 without scrolling",
       [](Screen& s) {
         // The cursor alone cannot show that nothing scrolled, since the row 25 case below also
         // lands on row 24; the scroll test checks the count.
         s.Locate(23, 1);
         s.PutLine(std::string(78, 'x'));
       },
       24, 1},
      {"80 chars end at the pending column",
       [](Screen& s) {
         s.Locate(10, 1);
         s.PutText(std::string(80, 'x'));
       },
       10, 81},
      {"the pending column and a line end make one step",
       [](Screen& s) {
         s.Locate(10, 1);
         s.PutText(std::string(80, 'x'));
         // From (10, 81) the line end goes to (11, 1), not (12, 1); otherwise each full line would
         // be followed by a blank one.
         s.PutLine("");
       },
       11, 1},
      {"a character at the pending column goes to the next row",
       [](Screen& s) {
         s.Locate(10, 1);
         s.PutText(std::string(80, 'x'));
         // The pending step is taken first, so "y" lands in (11, 1) and the cursor moves on to
         // column 2.
         s.PutText("y");
       },
       11, 2},
      {"the empty text moves nothing at the pending column",
       [](Screen& s) {
         s.Locate(10, 1);
         s.PutText(std::string(80, 'x'));
         s.PutText("");
       },
       10, 81},
      {"10 chars at column 75 start on the next row",
       [](Screen& s) {
         s.Locate(5, 75);
         // A text that does not fit in the rest of its row moves whole: columns 75 to 80 hold 6
         // characters, so these 10 start at (6, 1) and end at column 11.
         s.PutText("0123456789");
       },
       6, 11},
      {"6 chars at column 75 fit exactly",
       [](Screen& s) {
         s.Locate(5, 75);
         // The boundary of the fit rule: 75 + 6 = 81, so the last character takes column 80 and
         // nothing moves.
         s.PutText("012345");
       },
       5, 81},
      {"2 chars at column 79 fit",
       [](Screen& s) {
         s.Locate(5, 79);
         s.PutText("ab");
       },
       5, 81},
      {"3 chars at column 79 move",
       [](Screen& s) {
         s.Locate(5, 79);
         s.PutText("abc");
       },
       6, 4},
      {"a long text from column 1 wraps in place",
       [](Screen& s) {
         s.Locate(5, 1);
         // Column 1 already offers a whole row, so the text is split: 80 characters fill row 5,
         // and the other 5 leave the cursor at column 6 of row 6.
         s.PutText(std::string(85, 'x'));
       },
       6, 6},
      {"row 25 PutLine scrolls and lands on row 24",
       [](Screen& s) {
         s.Locate(25, 1);
         s.PutLine("z");
       },
       24, 1},
      {"a number at column 79 moves whole",
       [](Screen& s) {
         s.Locate(7, 79);
         // The number is written as " 5 ", three characters, so like "abc" above it does not fit
         // in columns 79 and 80.
         s.PutText(std::int64_t{5});
       },
       8, 4},
  };
  for (const CursorCase& c : cases) {
    Screen s;
    c.act(s);
    EXPECT_EQ(s.cursorRow(), c.row) << c.name;
    EXPECT_EQ(s.cursorColumn(), c.column) << c.name;
  }
}

TEST(ScreenScroll, OnlyTheTextWindowScrollsAndRowTwentyFiveStays) {
  Screen s;
  // Different letters in rows 1 and 2 make the scroll visible: after it, row 1 must hold the b's.
  FillRow(s, 1, 'a');
  FillRow(s, 2, 'b');
  FillRow(s, 25, 'z');
  s.Locate(23, 1);
  s.PutLine(std::string(78, 'x'));  // lands on row 24, no scroll
  EXPECT_EQ(s.scrollCount(), 0u);
  s.SetColor(14, 1);
  s.PutLine("last");  // on row 24: scrolls rows 1..24 by one
  EXPECT_EQ(s.scrollCount(), 1u);
  EXPECT_EQ(CellText(s, 1, 1, 3), "bbb");
  EXPECT_EQ(CellText(s, 23, 1, 4), "last");
  EXPECT_EQ(CellText(s, 25, 1, 3), "zzz");
  EXPECT_EQ(s.cell(24, 40).ch, ' ');
  EXPECT_EQ(s.cell(24, 40).color, (CellColor{14, 1, false}));  // the new row is blanked in the current colour
  EXPECT_EQ(s.cursorRow(), 24);

  s.Locate(25, 1);
  s.PutLine("q");  // written on row 25, then the text window scrolls
  // Only the first "z" is overwritten, so the line end neither blanks the rest of row 25 nor
  // scrolls it.
  EXPECT_EQ(CellText(s, 25, 1, 2), "qz");
  EXPECT_EQ(s.scrollCount(), 2u);
}

TEST(ScreenClear, ClearScreenBlanksAllRowsInTheCurrentColour) {
  Screen s;
  FillRow(s, 25, 'z');
  s.SetColor(14, 1);
  s.ClearScreen();
  // Row 25 was filled with "z", so a blank there shows that ClearScreen reaches beyond the text
  // window, unlike the form feed.
  for (int r : {1, 12, 25}) {
    EXPECT_EQ(s.cell(r, 80).ch, ' ');
    EXPECT_EQ(s.cell(r, 80).color, (CellColor{14, 1, false}));
  }
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ScreenColor, ForegroundAloneKeepsBackgroundAndNumbersFold) {
  struct Case {
    std::function<void(Screen&)> set;
    CellColor expected;
  };
  // Backgrounds fold to their low three bits, 8 to 0 and 15 to 7. Foregrounds from 16 up set the
  // flag and keep the low four bits: 16 gives 0 and 31 gives 15, both with true.
  const Case cases[] = {
      {[](Screen& s) {
         s.SetColor(1, 3);
         s.SetColor(4);
       },
       {4, 3, false}},
      {[](Screen& s) { s.SetColor(1, 8); }, {1, 0, false}},
      {[](Screen& s) { s.SetColor(1, 15); }, {1, 7, false}},
      {[](Screen& s) {
         s.SetColor(7, 2);
         s.SetColor(16);
       },
       {0, 2, true}},
      {[](Screen& s) { s.SetColor(31, 0); }, {15, 0, true}},
  };
  for (const Case& c : cases) {
    Screen s;
    c.set(s);
    s.PutText("x");
    EXPECT_EQ(s.cell(1, 1).color, c.expected);
  }
}

TEST(ScreenFailures, OutOfRangeArgumentsRaiseFiveAndChangeNothing) {
  Screen s;
  // Position and colours differ from those of a new Screen, so a failing call that reset them
  // would be noticed.
  s.Locate(7, 9);
  s.SetColor(3, 1);
  // Most values lie just outside an accepted range: rows 1 to 25, foregrounds up to 31,
  // backgrounds up to 15. Locate refuses column 81 although writing can bring the cursor there.
  const std::function<void()> failing[] = {
      [&] { s.Locate(0, 1); },    [&] { s.Locate(26, 1); },   [&] { s.Locate(1, 0); },
      [&] { s.Locate(1, 81); },   [&] { s.SetColor(32); },    [&] { s.SetColor(1, 16); },
      [&] { s.SetColor(-1, 0); }, [&] { RepeatChar(3, ""); }, [&] { RepeatChar(-1, "x"); },
  };
  for (const auto& f : failing) {
    try {
      f();
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& e) {
      EXPECT_EQ(e.code(), 5);
    }
    EXPECT_EQ(s.cursorRow(), 7);
    EXPECT_EQ(s.cursorColumn(), 9);
    EXPECT_EQ(s.foreground(), 3);
    EXPECT_EQ(s.background(), 1);
  }
}

TEST(ScreenText, NumberFormAndRepeatChar) {
  // A blank takes the place of the sign for zero and positive numbers, and a blank always follows.
  EXPECT_EQ(NumberForm(5), " 5 ");
  EXPECT_EQ(NumberForm(-3), "-3 ");
  EXPECT_EQ(NumberForm(0), " 0 ");
  EXPECT_EQ(NumberForm(65535), " 65535 ");
  EXPECT_EQ(RepeatChar(0, "x"), "");
  EXPECT_EQ(RepeatChar(78, "\xB1"), std::string(78, '\xB1'));
  EXPECT_EQ(RepeatChar(2, "ab"), "aa");
}

TEST(ScreenControlCodes, EachCodeActsAsItsTableSays) {
  struct Case {
    const char* name;
    int row, column;
    std::string text;
    int expectRow, expectColumn;
  };
  // Tab stops lie 8 columns apart, at 9, 17 and so on; from column 73 the next would be 81, the
  // pending column. The cursor codes stop at the edges of the text window, and on row 25 left and
  // up do not enter it.
  const Case cases[] = {
      {"tab to the next stop", 3, 3, "\t", 3, 9},
      {"tab writes at least one blank", 3, 9, "\t", 3, 17},
      {"tab from column 73 reaches the pending column", 3, 73, "\t", 3, 81},
      {"line feed", 3, 5, "\n", 4, 1},
      {"carriage return", 3, 5, "\r", 4, 1},
      {"home", 9, 5, "\x0b", 1, 1},
      {"right", 3, 5, "\x1c", 3, 6},
      {"right at column 80 wraps on rows 1-23", 3, 80, "\x1c", 4, 1},
      {"right at column 80 stays on row 24", 24, 80, "\x1c", 24, 80},
      {"left", 3, 5, "\x1d", 3, 4},
      {"left at column 1 goes up on rows 2-24", 3, 1, "\x1d", 2, 80},
      {"left at column 1 stays on row 1", 1, 1, "\x1d", 1, 1},
      {"left at column 1 stays on row 25", 25, 1, "\x1d", 25, 1},
      {"up", 3, 5, "\x1e", 2, 5},
      {"up stays on row 1", 1, 5, "\x1e", 1, 5},
      {"up stays on row 25", 25, 5, "\x1e", 25, 5},
      {"down", 3, 5, "\x1f", 4, 5},
      {"down stays on row 24", 24, 5, "\x1f", 24, 5},
  };
  for (const Case& c : cases) {
    Screen s;
    s.Locate(c.row, c.column);
    s.PutText(c.text);
    EXPECT_EQ(s.cursorRow(), c.expectRow) << c.name;
    EXPECT_EQ(s.cursorColumn(), c.expectColumn) << c.name;
  }
}

TEST(ScreenControlCodes, BellFormFeedAndGlyphCodes) {
  Screen s;
  FillRow(s, 5, 'x');
  FillRow(s, 25, 'z');
  s.Locate(2, 2);
  s.PutText("\a");
  EXPECT_EQ(s.bellCount(), 1);
  EXPECT_EQ(s.cursorColumn(), 2);
  s.PutText("\f");
  EXPECT_EQ(s.cell(5, 1).ch, ' ');
  EXPECT_EQ(s.cell(25, 1).ch, 'z');  // form feed clears the text window only
  EXPECT_EQ(s.cursorRow(), 1);
  // Codes without a screen function are written as their glyphs.
  const std::string glyphs = {'\x01', '\x08', '\x0e', '\x1b', '\x7f', '\x00'};
  // The initializer list keeps the final zero byte, where a string literal would have ended at it.
  // The form feed left the cursor at (1, 1), so code i lands in column 1 + i.
  s.PutText(glyphs);
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    EXPECT_EQ(s.cell(1, 1 + static_cast<int>(i)).ch, static_cast<std::uint8_t>(glyphs[i]));
}

TEST(ScreenBeep, ChangesNothingOnScreen) {
  Screen s;
  s.Locate(4, 4);
  s.PutText("abc");
  // A full copy, so that every cell can be compared; only the bell count may differ afterwards.
  const Screen before = s;
  s.Beep();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) ASSERT_EQ(s.cell(r, c), before.cell(r, c));
  EXPECT_EQ(s.cursorColumn(), before.cursorColumn());
  EXPECT_EQ(s.bellCount(), 1);
}

}  // namespace
}  // namespace quorvale
