/*
 * Runs the line editor on a Screen with a keyboard queue filled by hand, then compares the
 * returned text and outcome, the cells, the cursor and the bell count with what is expected. A
 * table of cases drives the main test: RunEntry prepares the screen, feeds the keys and collects
 * the cursor shape at each wait, and Check judges the result. Keys go in either before the entry
 * starts or one per wait through the editor's wait callback, since the two can end differently at
 * the 255-byte limit. Two further tests cover a start on row 25, which is refused, and what the
 * screen shows at each wait.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_code.h"
#include "console/keyboard.h"
#include "console/keystroke.h"
#include "console/screen.h"
#include "support/fake_terminal.h"

namespace quorvale {
namespace {

using Keys = std::vector<Keystroke>;

// Turns each byte into one character keystroke. The cast goes through std::uint8_t so that bytes
// from 0x80 up become 128 to 255 even where char is signed: "\xfe" gives 254.
Keys T(std::string_view text) {
  Keys keys;
  for (char c : text) keys.push_back(Keystroke::Char(static_cast<std::uint8_t>(c)));
  return keys;
}
Keys N(int count, char c) { return T(std::string(static_cast<std::size_t>(count), c)); }
// Taking the left side by value lets a chain such as T("abc") + kHome + T("X") grow one list from
// left to right. The left operand must already be a Keys, which is why a case that starts with a
// single key writes Keys{kIns} + N(256, 'x').
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Keys operator+(Keys a, Keystroke k) {
  a.push_back(k);
  return a;
}

const Keystroke kEnter = Keystroke::Char(13);
const Keystroke kBackspace = Keystroke::Char(8);
const Keystroke kTab = Keystroke::Char(9);
const Keystroke kEsc = Keystroke::Char(27);
const Keystroke kHome = Keystroke::Ext(ext::kHome);
const Keystroke kEnd = Keystroke::Ext(ext::kEnd);
const Keystroke kLeft = Keystroke::Ext(ext::kLeft);
const Keystroke kRight = Keystroke::Ext(ext::kRight);
const Keystroke kIns = Keystroke::Ext(ext::kIns);
const Keystroke kDel = Keystroke::Ext(ext::kDel);
const Keystroke kCtrlLeft = Keystroke::Ext(ext::kCtrlLeft);
const Keystroke kCtrlRight = Keystroke::Ext(ext::kCtrlRight);
const Keystroke kCtrlEnd = Keystroke::Ext(ext::kCtrlEnd);
// Maps a letter to its control code by its place in the alphabet: 'A' gives 1, 'R' gives 82 - 65 +
// 1 = 18. It takes capitals; 'a' would give 33, the character '!'.
Keystroke Ctrl(char letter) { return Keystroke::Char(static_cast<std::uint8_t>(letter - 'A' + 1)); }

// The screen around the entry: untouched cells show '.' in 8 on 0, the entry writes in 14 on 1.
constexpr CellColor kUntouched{8, 0, false};
constexpr CellColor kEntryColor{14, 1, false};

// Keys typed ahead all wait in the queue before the entry starts; keys typed one by one arrive
// each time the editor waits, as an operator's do.
enum class Typing { Both, Ahead, OneByOne };

// A run of cells on one row, starting at the given column. The column is not wrapped, so a run has
// to end by column 80: a '.' and 47 x from column 33 cover 33 to 80 exactly, and text that
// continues below needs a second entry.
struct Shown {
  int row, column;
  std::string text;  // '.' stands for a cell the entry must not have written
};

// One row of the table. The cases use designated initializers, which must follow the order of
// declaration, so moving a field here means reordering the cases too.
struct EditCase {
  const char* name;
  Keys keys;
  std::string text;  // the line the entry returns
  // For a start at row 5, column 1, 255 characters fill rows 5 to 7 with 240 and put 15 on row 8,
  // so the cursor ends at row 8, column 16.
  int row, column;   // the cursor when the entry has ended
  // The exact number of bells, so a case that leaves it out also checks that its keys were silent.
  int bells = 0;
  std::vector<Shown> shown = {};
  // Left empty, the cursor shape is not checked. When set, the run must wait at least once: the
  // case either leaves out the final Enter or is typed one by one, because an Enter queued ahead
  // can end the entry before any wait.
  std::optional<CursorShape> shapeAtLastWait = {};
  Typing typing = Typing::Both;
  // The expected rows are those after any scrolling. Twenty characters from row 24, column 70 put
  // 11 in columns 70 to 80 and 9 on the next row; the window scrolls by one, so the start is then
  // on row 23 and Home followed by X leaves the cursor at row 23, column 71.
  int startRow = 5, startColumn = 1;  // column 81: a prompt ended in column 80
};

struct EditRun {
  LineEditor::Result result;
  std::vector<CursorShape> shapes;  // the cursor at each wait
};

// Plays one case on the given screen and returns what the editor gave. The screen belongs to the
// caller, who inspects its cells, cursor and bells afterwards. Keystrokes are pushed straight into
// the queue, so no terminal bytes are decoded here.
EditRun RunEntry(Screen& screen, const EditCase& c, bool oneByOne) {
  testing::FakeTerminal terminal;
  Keyboard keyboard(terminal);
  std::deque<Keystroke> later;
  for (const Keystroke& k : c.keys) {
    // The order of the keys is the same both ways; what differs is how many the editor finds in
    // the queue when it looks.
    if (oneByOne) later.push_back(k);
    else keyboard.Push(k);
  }
  // Covers the text window with dots in a colour the entry does not use, so that a cell written by
  // mistake shows by its colour as well as its character. Row 25 lies outside the window and stays
  // as it was.
  screen.SetColor(8, 0);
  for (int r = 1; r <= kTextWindowBottom; ++r) {
    screen.Locate(r, 1);
    screen.PutText(std::string(kCols, '.'));
  }
  // Set after the fill, so that both the entry and the '?' below are drawn in the colour Check
  // expects of written cells.
  screen.SetColor(14, 1);
  // The pending column is reached the way a prompt reaches it, by writing a character in column
  // 80, instead of by placing the cursor there.
  if (c.startColumn == kPendingColumn) {
    screen.Locate(c.startRow, kCols);
    screen.PutText("?");
  } else {
    screen.Locate(c.startRow, c.startColumn);
  }
  EditRun run;
  // Called each time the editor waits for a key. The shape is recorded before the next key is
  // pushed, so it reflects the keys handled so far; with Enter as the last of keys typed one by
  // one, the last shape is the one just before Enter. With nothing left in later it pushes no key,
  // which is how a case without a final Enter comes to the end of input.
  LineEditor editor(screen, keyboard, [&] {
    run.shapes.push_back(screen.cursorShape());
    if (!later.empty()) {
      keyboard.Push(later.front());
      later.pop_front();
    }
  });
  run.result = editor.Run();
  return run;
}

// Plays a case in one way of typing and checks the outcome. The trace carries the case name and
// the way of typing, so a failure can be told apart when a case runs twice.
void Check(const EditCase& c, bool oneByOne) {
  SCOPED_TRACE(std::string(c.name) + (oneByOne ? " (typed one by one)" : " (typed ahead)"));
  // A new screen for each run keeps the cells, the cursor and the bell count of one case out of
  // the next.
  Screen screen;
  const EditRun run = RunEntry(screen, c, oneByOne);
  // The expected outcome is not in the table but follows from the last key: Enter means Entered,
  // anything else means the keys ran out while the entry was still open.
  const bool endsWithEnter = !c.keys.empty() && c.keys.back() == kEnter;
  EXPECT_EQ(run.result.outcome, endsWithEnter ? LineEditor::Outcome::Entered : LineEditor::Outcome::InputEnded);
  EXPECT_EQ(run.result.text, c.text);
  EXPECT_EQ(screen.cursorRow(), c.row);
  EXPECT_EQ(screen.cursorColumn(), c.column);
  EXPECT_EQ(screen.bellCount(), c.bells);
  EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
  for (const Shown& s : c.shown) {
    for (std::size_t i = 0; i < s.text.size(); ++i) {
      const Cell& cell = screen.cell(s.row, s.column + static_cast<int>(i));
      // A dot demands both the character and the untouched colour, so a '.' typed by a case would
      // fail here. A blank in the expected text means a cell the entry wrote or erased: after abc
      // and Backspace, "ab ." wants a blank in 14 on 1 at column 3 and an old dot in 8 on 0 at
      // column 4.
      const bool untouched = s.text[i] == '.';
      const int column = s.column + static_cast<int>(i);
      // Compared as unsigned bytes, since a text such as "\xfe\xff" would be negative where char
      // is signed.
      EXPECT_EQ(cell.ch, static_cast<std::uint8_t>(s.text[i])) << "row " << s.row << " column " << column;
      EXPECT_EQ(cell.color, untouched ? kUntouched : kEntryColor) << "row " << s.row << " column " << column;
    }
  }
  if (c.shapeAtLastWait) {
    // Fatal on purpose: back() on an empty vector is undefined, so the check has to stop here when
    // there was no wait.
    ASSERT_FALSE(run.shapes.empty());
    EXPECT_EQ(run.shapes.back(), *c.shapeAtLastWait);
  }
}

// Like the keys above, this has to stay ahead of kCases: objects in one source file are
// initialized in the order they are defined, and the table copies them.
const std::string k255(255, 'x');

// A table laid out by hand.
// clang-format off
const EditCase kCases[] = {
    // Typing and Enter.
    {.name = "typed text comes back and no line end follows", .keys = T("abc") + kEnter, .text = "abc", .row = 5,
     .column = 4, .shown = {{5, 1, "abc."}}},
    {.name = "Enter at once returns the empty text", .keys = {kEnter}, .text = "", .row = 5, .column = 1,
     .shown = {{5, 1, "."}}},
    {.name = "Left Left Enter returns the whole text and leaves the cursor on the b",
     .keys = T("abc") + kLeft + kLeft + kEnter, .text = "abc", .row = 5, .column = 2},
    {.name = "control characters that are text are stored and shown as their bytes",
     .keys = T("\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\xfe\xff") + kEnter,
     .text = "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\xfe\xff", .row = 5, .column = 15,
     .shown = {{5, 1, "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\xfe\xff."}}},

    // Overwrite and insert mode.
    {.name = "Home X overwrites", .keys = T("abc") + kHome + T("X"), .text = "Xbc", .row = 5, .column = 2,
     .shown = {{5, 1, "Xbc."}}, .shapeAtLastWait = CursorShape::Underline},
    {.name = "Home Ins X inserts and the cursor becomes a half block", .keys = T("abc") + kHome + kIns + T("X"),
     .text = "Xabc", .row = 5, .column = 2, .shown = {{5, 1, "Xabc."}}, .shapeAtLastWait = CursorShape::HalfBlock},
    {.name = "Ctrl-R switches insert mode like Ins", .keys = T("abc") + kHome + Ctrl('R') + T("X"), .text = "Xabc",
     .row = 5, .column = 2, .shapeAtLastWait = CursorShape::HalfBlock},
    {.name = "Ins twice is overwrite again", .keys = T("abc") + kHome + kIns + kIns + T("X"), .text = "Xbc", .row = 5,
     .column = 2, .shapeAtLastWait = CursorShape::Underline},
    {.name = "Ins then Left turns insert mode off", .keys = T("abc") + kIns + kLeft + T("X"), .text = "abX", .row = 5,
     .column = 4, .shapeAtLastWait = CursorShape::Underline},
    {.name = "Ctrl-J does nothing but turn insert mode off", .keys = T("abc") + kHome + kIns + Ctrl('J') + T("X"),
     .text = "Xbc", .row = 5, .column = 2, .shapeAtLastWait = CursorShape::Underline},
    {.name = "Del and Backspace keep insert mode",
     .keys = T("abcd") + kHome + kRight + kIns + kBackspace + kDel + T("X"), .text = "Xcd", .row = 5, .column = 2,
     .shapeAtLastWait = CursorShape::HalfBlock},

    // Deleting.
    {.name = "Backspace leaves a blank in the current colour", .keys = T("abc") + kBackspace + kEnter, .text = "ab",
     .row = 5, .column = 3, .shown = {{5, 1, "ab ."}}},
    {.name = "Home Backspace deletes the character under the cursor", .keys = T("abc") + kHome + kBackspace + kEnter,
     .text = "bc", .row = 5, .column = 1, .shown = {{5, 1, "bc ."}}},
    {.name = "Backspace on the empty text does nothing", .keys = Keys{kBackspace, kBackspace, kEnter}, .text = "",
     .row = 5, .column = 1, .shown = {{5, 1, "."}}},
    {.name = "Del deletes under the cursor and nothing at the end",
     .keys = T("abc") + kDel + kLeft + kLeft + kDel + kEnter, .text = "ac", .row = 5, .column = 2,
     .shown = {{5, 1, "ac ."}}},
    {.name = "Ctrl-End deletes to the end", .keys = T("abcdef") + kHome + kRight + kRight + kCtrlEnd + kEnter,
     .text = "ab", .row = 5, .column = 3, .shown = {{5, 1, "ab    ."}}},
    {.name = "Ctrl-E is Ctrl-End", .keys = T("abcdef") + kLeft + kLeft + Ctrl('E') + kEnter, .text = "abcd", .row = 5,
     .column = 5, .shown = {{5, 1, "abcd  ."}}},
    {.name = "Esc erases the text on the screen and the entry goes on", .keys = T("abc") + kEsc + T("d") + kEnter,
     .text = "d", .row = 5, .column = 2, .shown = {{5, 1, "d  ."}}},
    {.name = "Ctrl-U erases like Esc", .keys = T("abc") + Ctrl('U') + kEnter, .text = "", .row = 5, .column = 1,
     .shown = {{5, 1, "   ."}}},

    // Moving.
    {.name = "Right at the end adds a blank", .keys = T("abc") + kRight + kEnter, .text = "abc ", .row = 5,
     .column = 5, .shown = {{5, 1, "abc ."}}},
    {.name = "Right inside the text moves one on", .keys = T("abc") + kHome + kRight + T("X") + kEnter, .text = "aXc",
     .row = 5, .column = 3},
    {.name = "Ctrl-] and Ctrl-backslash are Left and Right",
     .keys = T("abc") + Keystroke::Char(29) + Keystroke::Char(29) + T("X") + Keystroke::Char(28) +
             Keystroke::Char(28) + kEnter,
     .text = "aXc ", .row = 5, .column = 5},
    {.name = "End, and Ctrl-K and Ctrl-N as Home and End",
     .keys = T("abc") + kHome + kEnd + T("X") + Ctrl('K') + T("Y") + Ctrl('N') + T("Z") + kEnter, .text = "YbcXZ",
     .row = 5, .column = 6},
    {.name = "Ctrl-Left stops on the first letter of the last word", .keys = T("one two") + kCtrlLeft + T("X") + kEnter,
     .text = "one Xwo", .row = 5, .column = 6},
    {.name = "a second Ctrl-Left goes to the first word",
     .keys = T("one two") + kCtrlLeft + kCtrlLeft + T("X") + kEnter, .text = "Xne two", .row = 5, .column = 2},
    {.name = "Ctrl-Right from position 0 goes to the next word",
     .keys = T("one two") + kHome + kCtrlRight + T("X") + kEnter, .text = "one Xwo", .row = 5, .column = 6},
    {.name = "a second Ctrl-Right goes to the end",
     .keys = T("one two") + kHome + kCtrlRight + kCtrlRight + T("X") + kEnter, .text = "one twoX", .row = 5,
     .column = 9},
    {.name = "Ctrl-B and Ctrl-F move by words and skip punctuation",
     .keys = T("ab,, cd") + Ctrl('B') + Ctrl('B') + Ctrl('F') + T("X") + kEnter, .text = "ab,, Xd", .row = 5,
     .column = 7},
    {.name = "digits belong to words", .keys = T("x 42") + kCtrlLeft + T("Y") + kEnter, .text = "x Y2", .row = 5,
     .column = 4},
    {.name = "Ctrl-Left with no word before goes to position 0", .keys = T("--") + kCtrlLeft + T("X") + kEnter,
     .text = "X-", .row = 5, .column = 2},

    // Tab.
    {.name = "Tab goes to the next multiple of 8", .keys = T("ab") + kTab + T("c") + kEnter, .text = "ab      c",
     .row = 5, .column = 10, .shown = {{5, 1, "ab      c."}}},
    {.name = "Tab at position 8 places eight blanks", .keys = T("12345678") + kTab + kEnter,
     .text = "12345678        ", .row = 5, .column = 17},
    // From the second half of a tab width: a stop every 4 columns, or a count taken modulo 4,
    // would place more blanks here than these.
    {.name = "Tab at position 5 places three blanks", .keys = T("abcde") + kTab + T("f") + kEnter,
     .text = "abcde   f", .row = 5, .column = 10, .shown = {{5, 1, "abcde   f."}}},
    {.name = "Tab at position 7 places one blank", .keys = T("abcdefg") + kTab + kEnter, .text = "abcdefg ",
     .row = 5, .column = 9},
    {.name = "Tab at position 12 places four blanks", .keys = T("123456789012") + kTab + T("x") + kEnter,
     .text = "123456789012    x", .row = 5, .column = 18},
    {.name = "a Tab whose blanks would pass 255 is refused whole", .keys = N(252, 'x') + kTab + kEnter,
     .text = std::string(252, 'x'), .row = 8, .column = 13, .bells = 1},
    {.name = "Tab in insert mode inserts its blanks", .keys = T("abc") + kHome + kIns + kTab + T("X") + kEnter,
     .text = "        Xabc", .row = 5, .column = 10},
    {.name = "Tab in overwrite mode covers the text", .keys = T("abc") + kHome + kTab + T("X") + kEnter,
     .text = "        X", .row = 5, .column = 10},

    // Keys that beep, and keys that do nothing at all: neither changes the text or the mode.
    {.name = "every beeping key beeps once and keeps insert mode",
     .keys = T("abc") + kHome + kIns +
             Keys{Keystroke::Ext(ext::kUp), Keystroke::Ext(ext::kDown), Keystroke::Ext(ext::kPgUp),
                  Keystroke::Ext(ext::kPgDn), Keystroke::Ext(45) /* Alt-X */, Keystroke::Ext(ext::kCtrlHome),
                  Keystroke::Ext(ext::kCtrlPgDn), Ctrl('G'), Ctrl('L'), Keystroke::Char(30), Keystroke::Char(31),
                  Keystroke::Ext(ext::kShiftTab), Keystroke::Ext(ext::kCtrlPrtSc), Keystroke::Ext(ext::kCtrlPgUp),
                  Keystroke::Ext(ext::kCtrl2), Keystroke::Ext(16) /* Alt-Q */, Keystroke::Ext(ext::kAltDigit1),
                  Keystroke::Ext(ext::kShiftF1), Keystroke::Ext(ext::kAltF12)} +
             T("X"),
     .text = "Xabc", .row = 5, .column = 2, .bells = 19, .shapeAtLastWait = CursorShape::HalfBlock},
    {.name = "function keys and discarded keystrokes are silent and keep insert mode",
     .keys = T("abc") + kHome + kIns +
             Keys{Keystroke::Ext(ext::kF1), Keystroke::Ext(ext::kF10), Keystroke::Ext(ext::kF11),
                  Keystroke::Ext(ext::kF12), Keystroke::Discard(), Keystroke::Char(253),
                  Keystroke::Ext(74) /* not a key the program knows */} +
             T("X"),
     .text = "Xabc", .row = 5, .column = 2, .bells = 0, .shapeAtLastWait = CursorShape::HalfBlock},

    // The 255-byte limit.
    {.name = "the 255th character is accepted and the 256th beeps", .keys = N(256, 'x') + kEnter, .text = k255,
     .row = 8, .column = 16, .bells = 1, .typing = Typing::OneByOne},
    {.name = "the 256th character beeps in insert mode too", .keys = Keys{kIns} + N(256, 'x') + kEnter, .text = k255,
     .row = 8, .column = 16, .bells = 1, .typing = Typing::OneByOne},
    {.name = "a full text takes no insertion", .keys = N(255, 'x') + kHome + kIns + T("y") + kEnter, .text = k255,
     .row = 5, .column = 1, .bells = 1},
    {.name = "Tab and Right beep at a full text", .keys = N(255, 'x') + kTab + kRight + kEnter, .text = k255,
     .row = 8, .column = 16, .bells = 2},
    {.name = "Right inside a full text moves without a bell", .keys = N(255, 'x') + kHome + kRight + T("y") + kEnter,
     .text = "xy" + std::string(253, 'x'), .row = 5, .column = 3, .shown = {{5, 1, "xyx"}}},
    {.name = "Right at the end of a full text beeps and keeps insert mode",
     .keys = N(255, 'x') + kIns + kRight + kEnter, .text = k255, .row = 8, .column = 16, .bells = 1,
     .shapeAtLastWait = CursorShape::HalfBlock, .typing = Typing::OneByOne},
    {.name = "a burst typed ahead past 255 is refused whole", .keys = N(250, 'x') + kEnd + N(10, 'y') + kEnter,
     .text = std::string(250, 'x'), .row = 8, .column = 11, .bells = 1, .typing = Typing::Ahead},
    {.name = "the same keys typed one by one fill the text to 255", .keys = N(250, 'x') + kEnd + N(10, 'y') + kEnter,
     .text = std::string(250, 'x') + "yyyyy", .row = 8, .column = 16, .bells = 5, .typing = Typing::OneByOne},

    // Where the text runs on the screen.
    {.name = "from column 34 the 47th character lands in column 80 and the cursor moves on",
     .keys = N(47, 'x'), .text = std::string(47, 'x'), .row = 6, .column = 1,
     .shown = {{5, 33, "." + std::string(47, 'x')}, {6, 1, " ."}}, .startColumn = 34},
    {.name = "from column 34 the 48th character is written on the next row", .keys = N(48, 'x') + kEnter,
     .text = std::string(48, 'x'), .row = 6, .column = 2, .shown = {{6, 1, "x."}}, .startColumn = 34},
    {.name = "Left from column 1 goes to column 80 of the row above", .keys = N(48, 'x') + kLeft + kLeft,
     .text = std::string(48, 'x'), .row = 5, .column = 80, .startColumn = 34},
    {.name = "an entry on row 24 scrolls the window and its start moves up with it",
     .keys = N(20, 'x') + kHome + T("X") + kEnter, .text = "X" + std::string(19, 'x'), .row = 23, .column = 71,
     .shown = {{23, 69, ".X" + std::string(10, 'x')}, {24, 1, std::string(9, 'x') + " "}}, .startRow = 24,
     .startColumn = 70},
    {.name = "an entry at the pending column starts on a blank at column 1 of the next row", .keys = {kEnter},
     .text = "", .row = 6, .column = 1, .shown = {{5, 79, ".?"}, {6, 1, " ."}}, .startColumn = kPendingColumn},
    {.name = "text typed at the pending column goes on the next row", .keys = T("ab") + kEnter, .text = "ab", .row = 6,
     .column = 3, .shown = {{6, 1, "ab."}}, .startColumn = kPendingColumn},
    {.name = "an entry at the pending column of row 25 starts on row 24 as the window scrolls",
     .keys = T("ab") + kHome + T("X") + kEnter, .text = "Xb", .row = 24, .column = 2,
     .shown = {{23, 80, "."}, {24, 1, "Xb"}, {25, 80, "?"}}, .startRow = 25, .startColumn = kPendingColumn},
};
// clang-format on

TEST(LineEditorKeys, EachCaseGivesItsTextCursorAndScreen) {
  // Typing::Both plays a case twice and must give the same result each time. The limit cases pick
  // one way: with 250 x in the text, ten y queued together are refused with one bell and the text
  // stays at 250, while ten y arriving singly add five and ring five times.
  for (const EditCase& c : kCases) {
    if (c.typing != Typing::OneByOne) Check(c, false);
    if (c.typing != Typing::Ahead) Check(c, true);
  }
}

// Row 25 is outside the text window: a text wrapping from there would continue above its own
// start. The entry is refused as Locate refuses a bad position, before it draws or reads.
TEST(LineEditorStart, AnEntryOnRowTwentyFiveRaisesFiveAndChangesNothing) {
  // The first, a middle and the last real column. The pending column is left out because it
  // behaves differently: the table has an entry at that column of row 25, and it is accepted and
  // starts on row 24.
  for (int column : {1, 40, kCols}) {
    SCOPED_TRACE(column);
    testing::FakeTerminal terminal;
    Keyboard keyboard(terminal);
    for (const Keystroke& k : T("ab") + kEnter) keyboard.Push(k);
    Screen screen;
    // Text on the bottom row of the window makes a scroll visible, since it would move up to row
    // 23.
    screen.Locate(24, 1);
    screen.PutText("row 24");
    screen.Locate(25, column);
    // A copy taken just before the run, to compare the rows with afterwards.
    const Screen before = screen;
    LineEditor editor(screen, keyboard, [] {});
    try {
      editor.Run();
      // Reached if Run returns instead of throwing. It records the failure without leaving the
      // test, so the comparisons below still run.
      ADD_FAILURE() << "an entry on row 25 was accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code(), code::kIllegalFunctionCall);
    }
    // Goes through to the last row, so row 25 itself is compared along with the text window.
    for (int r = 1; r <= kRows; ++r) EXPECT_EQ(screen.RowText(r), before.RowText(r)) << "row " << r;
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), column);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
    // The a, the b and the Enter pushed above.
    EXPECT_EQ(keyboard.size(), 3U);  // the keys wait for whoever reads next
  }
}

// Keys typed one by one reach the terminal one by one: each wait shows the cursor, with the
// text typed so far already on the screen.
TEST(LineEditorShow, EveryWaitComesAfterTheLastKeyIsShown) {
  testing::FakeTerminal terminal;
  Screen screen;
  Keyboard keyboard(terminal);
  std::deque<Keystroke> later = {Keystroke::Char('a'), Keystroke::Char('b'), kIns, Keystroke::Char('c'), kEnter};
  std::vector<std::string> seen;
  std::vector<CursorShape> shapes;
  screen.Locate(3, 1);
  // Looks at the screen first and then supplies the next key, so each entry in seen and shapes
  // shows the effect of the keys before it and not of the one about to come.
  LineEditor editor(screen, keyboard, [&] {
    seen.push_back(screen.RowText(3).substr(0, 3));
    shapes.push_back(screen.cursorShape());
    if (!later.empty()) {
      keyboard.Push(later.front());
      later.pop_front();
    }
  });
  EXPECT_EQ(editor.Run().text, "abc");
  // Five keys make five waits, and comparing whole vectors also fixes that number. The first wait
  // sees an empty row, the second the a, the third ab. The fourth follows Ins, which changes no
  // text but turns the cursor into a half block; the fifth shows the c, and the Enter it supplies
  // ends the entry without another wait.
  EXPECT_EQ(seen, (std::vector<std::string>{"   ", "a  ", "ab ", "ab ", "abc"}));
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::Underline, CursorShape::Underline, CursorShape::Underline,
                                              CursorShape::HalfBlock, CursorShape::HalfBlock}));
}

}  // namespace
}  // namespace quorvale
