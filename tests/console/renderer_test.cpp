#include "console/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/screen.h"
#include "console/size_notice.h"
#include "support/fake_terminal.h"

namespace quorvale {
namespace {

using testing::FakeTerminal;

// A small terminal that understands exactly the sequences the renderer may send, with
// autowrap off, and complains about everything else: unknown sequences, raw control bytes,
// anything outside its size and cells drawn without a colour of their own.
class TerminalGrid {
 public:
  struct Glyph {
    char32_t ch = U'?';
    int fg = -1;  // SGR numbers as received; -1 is the terminal's default
    int bg = -1;
    bool blink = false;
  };

  TerminalGrid(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = Escape(bytes, i);
      } else if (b == 0x07) {
        ++bells;
        ++i;
      } else if (b == '\r' || b == '\n' || b == '\b') {
        Move(b);
        ++i;
      } else if (b < 0x20 || b == 0x7f) {
        Fail("raw control byte " + std::to_string(b));
        ++i;
      } else {
        i = Text(bytes, i);
      }
    }
  }

  const Glyph& at(int r, int c) const { return cells_[CellIndex(r, c)]; }

  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  int cursorStyle = 0;
  int consoleCursor = 0;  // the Linux console's own cursor size
  int bells = 0;
  std::vector<std::string> errors;

 private:
  std::size_t CellIndex(int r, int c) const {
    return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c - 1);
  }

  void Fail(const std::string& what) { errors.push_back(what); }

  std::size_t Escape(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      Fail("escape that is not CSI");
      return i + 1;
    }
    std::size_t j = i + 2;
    std::string params, inter;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3f) params += s[j++];
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2f) inter += s[j++];
    if (j >= s.size()) {
      Fail("unfinished CSI");
      return j;
    }
    const char final = s[j];
    if (final == 'H' && inter.empty()) Cup(params);
    else if (final >= 'A' && final <= 'D' && inter.empty()) Relative(final, Numbers(params)[0]);
    else if (final == 'm' && inter.empty()) Sgr(params);
    else if (final == 'J' && params == "2") Clear();
    else if ((final == 'h' || final == 'l') && params == "?25") cursorVisible = final == 'h';
    else if ((final == 'h' || final == 'l') && params == "?2026") {
    } else if (final == 'q' && inter == " ") cursorStyle = params.empty() ? 0 : std::stoi(params);
    else if (final == 'c' && inter.empty() && params.size() > 1 && params[0] == '?')
      consoleCursor = std::stoi(params.substr(1));
    else Fail("unexpected sequence CSI " + params + inter + final);
    return j + 1;
  }

  static std::vector<int> Numbers(const std::string& params) {
    std::vector<int> n;
    std::string cur;
    for (char c : params + ";") {
      if (c == ';') {
        n.push_back(cur.empty() ? 0 : std::stoi(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    return n;
  }

  void Cup(const std::string& params) {
    std::vector<int> n = Numbers(params);
    const int r = n[0] == 0 ? 1 : n[0];
    const int c = n.size() < 2 || n[1] == 0 ? 1 : n[1];
    if (r > rows_ || c > columns_) Fail("cursor placed outside the terminal");
    row = std::min(r, rows_);
    column = std::min(c, columns_);
    atMargin_ = false;
    lineFed_ = false;
  }

  // A column that depends on the terminal: after a glyph in the last column (the cursor stays
  // or waits to wrap), after a line feed (which output processing may turn into CR LF).
  void ExpectColumnCertain(const char* what) {
    if (atMargin_) Fail(std::string(what) + " from the last column, where terminals disagree on the column");
    if (lineFed_) Fail(std::string(what) + " after a line feed, whose column depends on output processing");
  }

  // Carriage return, line feed (the column stays where output processing is off) and
  // backspace.
  void Move(unsigned char b) {
    if (b == '\r') {
      column = 1;
      atMargin_ = false;
      lineFed_ = false;
    } else if (b == '\n') {
      if (row == rows_) Fail("line feed on the last row, which scrolls");
      else ++row;
      lineFed_ = true;
    } else {
      ExpectColumnCertain("backspace");
      if (column == 1) Fail("backspace in the first column");
      else --column;
    }
  }

  void Relative(char final, int n) {
    n = std::max(n, 1);
    if (final == 'A' || final == 'B') {
      const int to = final == 'A' ? row - n : row + n;
      if (to < 1 || to > rows_) Fail("cursor moved off the terminal");
      row = std::clamp(to, 1, rows_);
      return;
    }
    ExpectColumnCertain("relative move");
    const int to = final == 'C' ? column + n : column - n;
    if (to < 1 || to > columns_) Fail("cursor moved off the terminal");
    column = std::clamp(to, 1, columns_);
  }

  // Strict about the one reading that differs: the Linux console takes 90-97 as bold with
  // 30-37 and keeps the bold through a later 30-37 until SGR 0 or 22.
  void Sgr(const std::string& params) {
    for (int n : Numbers(params)) {
      if (n == 0) fg_ = bg_ = -1, blink_ = false, bold_ = false;
      else if (n == 22) bold_ = false;
      else if (n >= 30 && n <= 37) {
        if (bold_) Fail("a dark foreground the Linux console would show bright");
        fg_ = n;
      } else if (n >= 90 && n <= 97) fg_ = n, bold_ = true;
      else if (n >= 40 && n <= 47) bg_ = n;
      else if (n == 5) blink_ = true;
      else if (n == 25) blink_ = false;
      else Fail("unexpected SGR " + std::to_string(n));
    }
  }

  void Clear() {
    for (Glyph& g : cells_) g = Glyph{U' ', -1, -1, false};
  }

  std::size_t Text(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
      Fail("broken UTF-8");
      return i + 1;
    }
    char32_t cp = len == 1 ? char32_t{b} : (char32_t{b} & (0x7fU >> len));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    if (cp >= 0x80 && cp < 0xa0) Fail("C1 control character");
    if (atMargin_) Fail("glyph written over the last column");
    if (lineFed_) Fail("glyph written after a line feed, whose column depends on output processing");
    if (fg_ < 0 || bg_ < 0) Fail("cell drawn in the terminal's default colour");
    cells_[CellIndex(row, column)] = Glyph{cp, fg_, bg_, blink_};
    if (column < columns_) ++column;
    else atMargin_ = true;
    return i + len;
  }

  int columns_, rows_;
  std::vector<Glyph> cells_;
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;
  bool bold_ = false;
  bool atMargin_ = false;
  bool lineFed_ = false;
};

// The SGR numbers a model colour must come out as.
int ExpectedFg(int fg) {
  static constexpr int kBase[8] = {30, 34, 32, 36, 31, 35, 33, 37};
  return fg < 8 ? kBase[fg] : kBase[fg - 8] + 60;
}
int ExpectedBg(int bg) { return ExpectedFg(bg) + 10; }

// Compares what the grid shows with the model, inside the grid's size. A space shows its
// background only, except under a visible cursor, which terminals draw in the cell's
// foreground, and beside a glyph, which some terminals let reach a pixel into it.
void ExpectGridShows(const TerminalGrid& grid, const Screen& screen, int columns, int rows) {
  ASSERT_TRUE(grid.errors.empty()) << grid.errors.front();
  int mismatches = 0;
  for (int r = 1; r <= std::min(rows, kRows); ++r) {
    for (int c = 1; c <= std::min(columns, kCols); ++c) {
      const Cell& want = screen.cell(r, c);
      const TerminalGrid::Glyph& got = grid.at(r, c);
      const bool underCursor = screen.cursorShape() != CursorShape::Hidden && r == std::min(screen.cursorRow(), rows) &&
                               c == std::min({screen.cursorColumn(), kCols, columns});
      const bool besideGlyph = (c > 1 && screen.cell(r, c - 1).ch != ' ' && screen.cell(r, c - 1).ch != 0) ||
                               (c < kCols && screen.cell(r, c + 1).ch != ' ' && screen.cell(r, c + 1).ch != 0);
      const bool fgShows = got.ch != U' ' || underCursor || besideGlyph;
      if (got.ch != Cp437ToUnicode(want.ch) || (fgShows && got.fg != ExpectedFg(want.color.fg)) ||
          got.bg != ExpectedBg(want.color.bg) || got.blink != want.color.blink) {
        if (++mismatches <= 3) ADD_FAILURE() << "cell " << r << "," << c << " differs";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

struct Rig {
  explicit Rig(int columns = 80, int rows = 25) : grid(columns, rows) { term.SetSize(columns, rows); }
  // One frame, fed to the grid; returns its bytes.
  std::string Frame() {
    renderer.Frame(screen);
    std::string bytes = term.TakeOutput();
    grid.Feed(bytes);
    return bytes;
  }
  FakeTerminal term;
  Screen screen;
  Renderer renderer{term};
  TerminalGrid grid;
};

TEST(Renderer, FirstFramePaintsEveryCellInItsOwnColour) {
  Rig rig;
  rig.screen.SetColor(14, 1);
  rig.screen.ClearScreen();
  rig.screen.Locate(3, 5);
  rig.screen.PutText(std::string_view("Quorvale"));
  rig.Frame();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
  EXPECT_EQ(rig.term.writes(), 1);
}

TEST(Renderer, TwoChangedCellsGiveExactBytes) {
  Rig rig;
  rig.Frame();
  rig.screen.Locate(5, 10);
  rig.screen.SetColor(15, 1);
  rig.screen.PutText(std::string_view("AB"));
  // One placement, one colour, two glyphs; the cursor is already where the model has it.
  EXPECT_EQ(rig.Frame(), "\x1b[5;10H\x1b[97;44mAB");

  rig.screen.Locate(7, 1);
  rig.screen.PutText(std::string_view("C"));
  rig.screen.Locate(7, 30);
  rig.screen.PutText(std::string_view("D"));
  rig.screen.Locate(1, 1);
  // Down by line feeds to column 1, forward within the row, home.
  EXPECT_EQ(rig.Frame(), "\n\n\rC\x1b[28CD\x1b[H");
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
}

// Two changed cells with unchanged ones between them: the gap is crossed by rewriting it or by
// a move, whichever is shorter, and either way the row shows the model afterwards, gap
// included. Gaps that cannot be rewritten with the colour set (another colour, a glyph in
// another foreground, a blank in another foreground beside a letter) must be jumped.
TEST(Renderer, GapsOfUnchangedCellsAreCrossedCorrectly) {
  struct Case {
    const char* what;
    int gap;
    std::uint8_t glyph;  // what the gap holds
    int gapFg, gapBg;
    std::size_t atMost;  // bytes of the frame: the two cells and the cheapest crossing
  };
  const Case cases[] = {
      {"one letter in the same colour", 1, 'q', 14, 1, 1 + 1 + 1},         // rewritten
      {"three letters in the same colour", 3, 'q', 14, 1, 1 + 3 + 1},      // rewritten
      {"twelve letters in the same colour", 12, 'q', 14, 1, 1 + 5 + 1},    // CSI 12 C
      {"one box glyph", 1, 0xCD, 14, 1, 1 + 3 + 1},                        // CSI C
      {"three box glyphs", 3, 0xCD, 14, 1, 1 + 4 + 1},                     // CSI 3 C
      {"one letter in another colour", 1, 'q', 2, 1, 1 + 3 + 1},           // CSI C
      {"three blanks in another foreground", 3, ' ', 2, 1, 1 + 4 + 1},     // CSI 3 C: beside the letters
                                                                           // their foreground shows
      {"twelve blanks on another background", 12, ' ', 14, 4, 1 + 5 + 1},  // CSI 12 C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.screen.SetColor(14, 1);
    rig.screen.ClearScreen();
    rig.screen.Locate(6, 10);
    rig.screen.PutText(std::string_view("a"));
    rig.screen.SetColor(c.gapFg, c.gapBg);
    for (int i = 0; i < c.gap; ++i) rig.screen.PutGlyph(c.glyph);
    rig.screen.SetColor(14, 1);
    rig.screen.PutText(std::string_view("b"));
    rig.screen.Locate(6, 10);  // where the next frame starts
    rig.Frame();
    ExpectGridShows(rig.grid, rig.screen, 80, 25);

    rig.screen.Locate(6, 10);
    rig.screen.PutText(std::string_view("A"));
    rig.screen.Locate(6, 10 + c.gap + 1);
    rig.screen.PutText(std::string_view("B"));
    const std::string bytes = rig.Frame();
    ExpectGridShows(rig.grid, rig.screen, 80, 25);
    EXPECT_EQ(rig.grid.column, 10 + c.gap + 2);
    EXPECT_LE(bytes.size(), c.atMost);
  }
}

// A blank whose foreground alone changes looks the same: the frame leaves it. Text written on
// those blanks later comes out in its real colour, and so does a blank the cursor stands on.
TEST(Renderer, BlanksWhoseForegroundAloneChangesAreLeftAndStillComeRightLater) {
  Rig rig;
  rig.screen.SetColor(7, 1);
  rig.screen.ClearScreen();
  rig.Frame();

  rig.screen.SetColor(14, 1);
  rig.screen.Locate(8, 20);
  rig.screen.PutText(std::string(30, ' '));
  rig.screen.Locate(1, 1);
  rig.renderer.Frame(rig.screen);
  EXPECT_EQ(rig.term.TakeOutput(), "") << "nothing shows a change";
  ExpectGridShows(rig.grid, rig.screen, 80, 25);

  rig.screen.Locate(8, 25);
  rig.screen.PutText(std::string_view("shown in yellow"));
  rig.Frame();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
  EXPECT_EQ(rig.grid.at(8, 25).fg, ExpectedFg(14));
  EXPECT_EQ(rig.grid.at(8, 39).fg, ExpectedFg(14));
  // The blanks on either side of the text, beside a glyph now, are put right too: some
  // terminals let a glyph reach a pixel into the next cell and wipe it only on other colours.
  EXPECT_EQ(rig.grid.at(8, 24).fg, ExpectedFg(14));
  EXPECT_EQ(rig.grid.at(8, 40).fg, ExpectedFg(14));

  // The cursor shows on a blank that still has the old foreground: the cell is put right.
  rig.screen.Locate(8, 45);
  rig.screen.SetCursorShape(CursorShape::Underline);
  rig.Frame();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
  EXPECT_EQ(rig.grid.at(8, 45).fg, ExpectedFg(14));

  // Blanks between words in another foreground on the same background: the ones beside a word
  // in their own colour, the ones between with the colour set; the words show in theirs.
  rig.screen.SetCursorShape(CursorShape::Hidden);
  rig.screen.Locate(12, 1);
  rig.screen.SetColor(15, 1);
  rig.screen.PutText(std::string_view("one"));
  rig.screen.SetColor(2, 1);
  rig.screen.PutText(std::string_view("      "));
  rig.screen.SetColor(15, 1);
  rig.screen.PutText(std::string_view("two"));
  rig.Frame();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
  EXPECT_EQ(rig.grid.at(12, 4).fg, ExpectedFg(2));
  EXPECT_EQ(rig.grid.at(12, 9).fg, ExpectedFg(2));

  // The next frame diffs against what the terminal shows: a blank written in 15 that the
  // model now wants in 2 on another background is rewritten.
  rig.screen.Locate(12, 5);
  rig.screen.SetColor(2, 4);
  rig.screen.PutText(std::string_view(" "));
  rig.Frame();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
}

// Bright and dark foregrounds, blink on and off, in every order: each colour change reads the
// same everywhere (the grid refuses a dark colour while the console's bold is still on).
TEST(Renderer, ColourChangesInEveryOrderShowTheModel) {
  Rig rig;
  rig.Frame();
  const int colours[][2] = {{15, 1}, {1, 1}, {17, 1}, {9, 1}, {25, 0}, {2, 0}, {10, 7}, {3, 7}, {31, 7}, {0, 7}};
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 10; ++i) {
      const int* colour = colours[(i * (round + 3)) % 10];
      rig.screen.SetColor(colour[0], colour[1]);
      rig.screen.Locate(3 + round, 1 + 2 * i);
      rig.screen.PutText(std::string_view("#"));
    }
    rig.Frame();
    ExpectGridShows(rig.grid, rig.screen, 80, 25);
  }
}

TEST(Renderer, UnchangedFrameWritesNothing) {
  Rig rig;
  rig.screen.PutText(std::string_view("hello"));
  rig.Frame();
  const int writes = rig.term.writes();
  rig.renderer.Frame(rig.screen);
  rig.screen.Locate(1, 1);
  rig.screen.PutText(std::string_view("h"));  // the same cell again: no change to show
  rig.screen.Locate(1, 6);
  rig.renderer.Frame(rig.screen);
  EXPECT_EQ(rig.term.writes(), writes);
  EXPECT_EQ(rig.renderer.writeCalls(), static_cast<std::size_t>(writes));
}

TEST(Renderer, BoxAndShadeGlyphsAndControlCodePictographsAsUtf8) {
  struct Case {
    std::uint8_t byte;
    std::string_view utf8;
  };
  const Case cases[] = {
      {176, "\u2591"}, {177, "\u2592"}, {179, "\u2502"}, {184, "\u2555"}, {190, "\u255B"},
      {205, "\u2550"}, {212, "\u2558"}, {213, "\u2552"}, {1, "\u263A"},   {7, "\u2022"},
      {10, "\u25D9"},  {13, "\u266A"},  {27, "\u2190"},  {127, "\u2302"}, {255, "\u00A0"},
  };
  Rig rig;
  rig.Frame();
  for (const Case& c : cases) {
    rig.screen.Locate(2, 2);
    rig.screen.PutGlyph(c.byte);
    rig.screen.Locate(2, 3);
    const std::string bytes = rig.Frame();
    EXPECT_TRUE(bytes.ends_with(c.utf8)) << "byte " << int(c.byte);
    EXPECT_LE(bytes.size(), 3 + c.utf8.size()) << "byte " << int(c.byte);  // a short step, the glyph
  }
}

TEST(Renderer, NoCellByteReachesTheTerminalAsAControlByte) {
  Rig rig;
  for (int i = 0; i < kRows * kCols; ++i) {
    rig.screen.SetCursor(i / kCols + 1, i % kCols + 1);
    rig.screen.PutGlyph(static_cast<std::uint8_t>(i % 256));
  }
  const std::string bytes = rig.Frame();
  EXPECT_TRUE(rig.grid.errors.empty()) << rig.grid.errors.front();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);

  // Independently of the grid: drop CSI sequences, bells and the cursor's carriage return,
  // line feed and backspace (a cell byte sent as one of those leaves its cell wrong above),
  // and no control byte may remain.
  std::string rest;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
      continue;
    }
    if (bytes[i] != '\a' && bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\b') rest += bytes[i];
  }
  for (char ch : rest) {
    const auto b = static_cast<unsigned char>(ch);
    ASSERT_FALSE(b < 0x20 || b == 0x7f) << "control byte " << int(b) << " in cell text";
  }
}

TEST(Renderer, ColoursMapOntoTerminalColourNumbers) {
  struct Case {
    int fg, bg;
    int fgCode, bgCode;
    bool blink;
  };
  const Case cases[] = {
      {1, 0, 34, 40, false},  {4, 0, 31, 40, false},  {3, 0, 36, 40, false},  {6, 0, 33, 40, false},
      {0, 7, 30, 47, false},  {1, 3, 34, 46, false},  {7, 4, 37, 41, false},  {8, 0, 90, 40, false},
      {9, 6, 94, 43, false},  {11, 0, 96, 40, false}, {12, 0, 91, 40, false}, {14, 1, 93, 44, false},
      {15, 0, 97, 40, false}, {17, 2, 34, 42, true},  {31, 15, 97, 47, true}, {2, 2, 32, 42, false},
  };
  Rig rig;
  rig.Frame();
  for (const Case& c : cases) {
    rig.screen.SetColor(c.fg, c.bg);
    rig.screen.Locate(4, 4);
    rig.screen.PutText(std::string_view("x"));
    rig.screen.Locate(4, 5);
    rig.Frame();
    const TerminalGrid::Glyph& shown = rig.grid.at(4, 4);
    EXPECT_EQ(shown.fg, c.fgCode) << c.fg << " on " << c.bg;
    EXPECT_EQ(shown.bg, c.bgCode) << c.fg << " on " << c.bg;
    EXPECT_EQ(shown.blink, c.blink) << c.fg << " on " << c.bg;
  }
  EXPECT_TRUE(rig.grid.errors.empty()) << rig.grid.errors.front();
}

TEST(Renderer, ColourIsSentOnlyWhenItChanges) {
  Rig rig;
  rig.Frame();
  rig.screen.SetColor(1, 3);
  rig.screen.Locate(10, 1);
  rig.screen.PutText(std::string_view("ab"));
  rig.screen.SetColor(14, 1);
  rig.screen.PutText(std::string_view("cd"));
  rig.screen.Locate(12, 1);
  rig.screen.PutText(std::string_view("ef"));
  rig.screen.Locate(12, 3);
  EXPECT_EQ(rig.Frame(), "\x1b[9B\x1b[34;46mab\x1b[93;44mcd\n\n\ref");
}

TEST(Renderer, OneBellPerBeepSinceTheLastFrame) {
  Rig rig;
  rig.Frame();
  rig.screen.Beep();
  rig.screen.Beep();
  rig.screen.PutText(std::string_view("\a"));
  EXPECT_EQ(rig.Frame(), "\a\a\a");
  rig.renderer.Frame(rig.screen);
  EXPECT_EQ(rig.term.TakeOutput(), "");
}

TEST(Renderer, CursorShapesAndPlace) {
  Rig rig;
  rig.screen.Locate(20, 10);
  const std::string first = rig.Frame();
  EXPECT_LT(first.find("\x1b[?25l"), first.find("\x1b[2J"));  // hidden before any drawing
  EXPECT_FALSE(rig.grid.cursorVisible);

  rig.screen.SetCursorShape(CursorShape::Underline);
  EXPECT_EQ(rig.Frame(), "\x1b[4 q\x1b[?25h");
  EXPECT_TRUE(rig.grid.cursorVisible);
  EXPECT_EQ(rig.grid.row, 20);
  EXPECT_EQ(rig.grid.column, 10);

  rig.screen.SetCursorShape(CursorShape::HalfBlock);
  EXPECT_EQ(rig.Frame(), "\x1b[2 q");

  // Typing while the cursor shows: the cell, then the cursor back on the model's cursor.
  rig.screen.PutGlyph('k');
  EXPECT_EQ(rig.Frame(), "k");
  EXPECT_EQ(rig.grid.column, 11);

  rig.screen.SetCursorShape(CursorShape::Hidden);
  EXPECT_EQ(rig.Frame(), "\x1b[?25l");

  // The pending column shows on column 80.
  rig.screen.Locate(3, 80);
  rig.screen.PutGlyph('z');
  rig.screen.SetCursorShape(CursorShape::Underline);
  rig.Frame();
  EXPECT_EQ(rig.screen.cursorColumn(), kPendingColumn);
  EXPECT_EQ(rig.grid.row, 3);
  EXPECT_EQ(rig.grid.column, 80);
  EXPECT_TRUE(rig.grid.errors.empty()) << rig.grid.errors.front();
}

// The Linux console ignores the common sequence and has one of its own, with the half block.
TEST(Renderer, CursorShapesOnTheLinuxConsole) {
  Rig rig;
  rig.term.SetCursorShapes(CursorShapes::LinuxConsole);
  rig.Frame();
  rig.screen.SetCursorShape(CursorShape::Underline);
  EXPECT_EQ(rig.Frame(), "\x1b[?2c\x1b[?25h");
  rig.screen.SetCursorShape(CursorShape::HalfBlock);
  EXPECT_EQ(rig.Frame(), "\x1b[?4c");
  EXPECT_EQ(rig.grid.consoleCursor, 4);
  rig.screen.SetCursorShape(CursorShape::Hidden);
  rig.Frame();
  // Shown again in the same shape: nothing to say about it.
  rig.screen.SetCursorShape(CursorShape::HalfBlock);
  EXPECT_EQ(rig.Frame(), "\x1b[?25h");
  EXPECT_EQ(rig.grid.cursorStyle, 0);  // the common sequence never went out
  EXPECT_TRUE(rig.grid.errors.empty()) << rig.grid.errors.front();
}

TEST(Renderer, EighteenCellsInOneRowStayUnderEightyBytes) {
  Rig rig;
  rig.screen.SetColor(1, 7);
  rig.screen.ClearScreen();
  rig.screen.Locate(2, 20);
  rig.screen.PutText(std::string_view(" View Echo List   "));
  rig.Frame();
  // The menu's highlight moving onto an item: eighteen cells change colour.
  rig.screen.SetColor(15, 0);
  rig.screen.Locate(2, 20);
  rig.screen.PutText(std::string_view(" View Echo List   "));
  const std::string bytes = rig.Frame();
  EXPECT_LT(bytes.size(), 80u) << bytes.size();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
}

// The grid's rows as text, blanks at their ends dropped.
std::vector<std::string> GridLines(const TerminalGrid& grid, int columns, int rows) {
  std::vector<std::string> lines;
  for (int r = 1; r <= rows; ++r) {
    std::string line;
    for (int c = 1; c <= columns; ++c) {
      const char32_t ch = grid.at(r, c).ch;
      line += ch < 0x80 ? static_cast<char>(ch) : '#';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void DrawRows(Screen& screen) {
  screen.SetColor(11, 1);
  screen.ClearScreen();
  for (int r = 1; r <= 24; ++r) screen.PutLine(std::string(80, static_cast<char>('A' + r)));
  screen.Locate(25, 80);
  screen.PutText(std::string_view("!"));
  screen.SetCursorShape(CursorShape::Underline);
}

TEST(Renderer, SizeNoticeIsBrokenAtBlanksToFitTheTerminal) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SizeNoticeLines(79, 25), Lines{"This program needs a terminal of 80x25; this one is 79x25."});
  EXPECT_EQ(SizeNoticeLines(40, 10), (Lines{"This program needs a terminal of 80x25;", "this one is 40x10."}));
  EXPECT_EQ(SizeNoticeLines(12, 4), (Lines{"This program", "needs a", "terminal of", "80x25; this"}));
  EXPECT_EQ(SizeNoticeLines(5, 2), (Lines{"This", "progr"}));  // a word too long is cut
  EXPECT_EQ(SizeNoticeLines(1, 3), (Lines{"T", "h", "i"}));
  EXPECT_TRUE(SizeNoticeLines(0, 5).empty());
  EXPECT_TRUE(SizeNoticeLines(30, 0).empty());
  for (auto [columns, rows] : {std::pair{80, 24}, {79, 25}, {0, 0}, {200, 10}}) EXPECT_FALSE(ScreenFits(columns, rows));
  for (auto [columns, rows] : {std::pair{80, 25}, {200, 60}}) EXPECT_TRUE(ScreenFits(columns, rows));
}

// Too small a terminal shows the notice and nothing of the screen; the model goes on changing
// unseen (bells still ring), the whole screen is back in the first frame that fits, and the
// notice is back when the terminal shrinks again.
TEST(Renderer, SmallerTerminalShowsTheSizeNoticeUntilTheScreenFits) {
  for (auto [columns, rows] : {std::pair{40, 10}, {80, 24}, {79, 25}, {12, 3}, {1, 1}, {0, 0}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    Rig rig;  // the grid keeps 80 x 25 cells, so that whatever is drawn outside the size shows
    rig.term.SetSize(80, 25);
    DrawRows(rig.screen);
    rig.Frame();
    rig.term.SetSize(columns, rows);
    rig.grid = TerminalGrid(std::max(columns, 1), std::max(rows, 1));
    rig.Frame();
    EXPECT_TRUE(rig.grid.errors.empty()) << rig.grid.errors.front();
    EXPECT_EQ(GridLines(rig.grid, std::max(columns, 1), std::max(rows, 1)), SizeNoticeLines(columns, rows));
    EXPECT_FALSE(rig.grid.cursorVisible);

    const int writes = rig.term.writes();
    rig.screen.Locate(24, 70);
    rig.screen.PutText(std::string_view("changed"));
    rig.screen.SetCursorShape(CursorShape::HalfBlock);
    rig.Frame();
    EXPECT_EQ(rig.term.writes(), writes) << "a change to the model is not shown";
    rig.screen.Beep();
    EXPECT_EQ(rig.Frame(), "\a");

    rig.term.SetSize(80, 25);
    rig.grid = TerminalGrid(80, 25);
    rig.Frame();
    ExpectGridShows(rig.grid, rig.screen, 80, 25);
    EXPECT_TRUE(rig.grid.cursorVisible);
    EXPECT_EQ(rig.grid.cursorStyle, 2);
    EXPECT_EQ(rig.grid.row, 24);
    EXPECT_EQ(rig.grid.column, 77);

    // The same small size once more: the notice again, not the screen left half drawn.
    rig.term.SetSize(columns, rows);
    rig.grid = TerminalGrid(std::max(columns, 1), std::max(rows, 1));
    rig.Frame();
    EXPECT_EQ(GridLines(rig.grid, std::max(columns, 1), std::max(rows, 1)), SizeNoticeLines(columns, rows));
    EXPECT_FALSE(rig.grid.cursorVisible);
  }
}

// A new size means a new notice, written whole over the old one.
TEST(Renderer, SizeNoticeFollowsTheTerminalsSize) {
  Rig rig(40, 10);
  DrawRows(rig.screen);
  rig.Frame();
  EXPECT_EQ(GridLines(rig.grid, 40, 10), SizeNoticeLines(40, 10));
  EXPECT_EQ(rig.Frame(), "") << "the same size: nothing to write";
  rig.term.SetSize(60, 20);
  rig.grid = TerminalGrid(60, 20);
  rig.Frame();
  EXPECT_EQ(GridLines(rig.grid, 60, 20), SizeNoticeLines(60, 20));
  // What the terminal showed is lost (a shell ran in between): the notice is written again.
  rig.grid = TerminalGrid(60, 20);
  rig.renderer.Invalidate();
  rig.Frame();
  EXPECT_EQ(GridLines(rig.grid, 60, 20), SizeNoticeLines(60, 20));
  EXPECT_TRUE(rig.grid.errors.empty()) << rig.grid.errors.front();
}

// At the end of a run the last screen stays: a small terminal keeps the part that fits.
TEST(Renderer, AfterTheNoticeIsStoppedASmallerTerminalGetsWhatFits) {
  for (auto [columns, rows] : {std::pair{40, 10}, {80, 24}, {79, 25}, {1, 1}, {0, 0}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    Rig rig(std::max(columns, 1), std::max(rows, 1));
    rig.term.SetSize(columns, rows);
    DrawRows(rig.screen);
    rig.Frame();  // the notice
    rig.renderer.StopSizeNotice();
    rig.Frame();
    rig.screen.Locate(24, 70);
    rig.screen.PutText(std::string_view("changed"));
    rig.Frame();
    if (columns > 0) ExpectGridShows(rig.grid, rig.screen, columns, rows);
    EXPECT_TRUE(rig.grid.errors.empty()) << rig.grid.errors.front();
  }
}

TEST(Renderer, InvalidateAndResizeRepaintEverything) {
  Rig rig;
  rig.screen.SetColor(2, 1);
  rig.screen.ClearScreen();
  rig.screen.PutLine(std::string_view("before"));
  rig.Frame();

  // What the terminal showed is lost (a shell ran in between, say); the renderer is told.
  rig.grid = TerminalGrid(80, 25);
  rig.renderer.Invalidate();
  rig.Frame();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
  EXPECT_FALSE(rig.grid.cursorVisible);

  // A resize is noticed without being told: the frame after it repaints everything (here
  // the size notice, then the whole screen again).
  rig.grid = TerminalGrid(60, 20);
  rig.term.SetSize(60, 20);
  rig.Frame();
  rig.grid = TerminalGrid(80, 25);
  rig.term.SetSize(80, 25);
  rig.Frame();
  ExpectGridShows(rig.grid, rig.screen, 80, 25);
}

// A frame looks only at rows written since the last one and the row the cursor shows on.
// Every way the model writes a row has to reach the terminal: a table of them, each after a
// screen whose blanks keep a foreground the model no longer has.
TEST(Renderer, EveryWayOfWritingARowShowsInTheNextFrame) {
  struct Case {
    const char* what;
    void (*change)(Screen&);
  };
  static constexpr Case kCases[] = {
      {"a text", [](Screen& s) { s.PutText(std::string_view("text")); }},
      {"a glyph", [](Screen& s) { s.PutGlyph(0xB1); }},
      {"a tab", [](Screen& s) { s.PutText(std::string_view("\t")); }},
      {"a line end on row 24 scrolls",
       [](Screen& s) {
         s.Locate(24, 1);
         s.LineEnd();
       }},
      {"form feed clears the text window", [](Screen& s) { s.PutText(std::string_view("\f")); }},
      {"the screen cleared", [](Screen& s) { s.ClearScreen(); }},
      {"raw text", [](Screen& s) { s.PutRaw("raw"); }},
      {"raw text in the cells' colours", [](Screen& s) { s.PutRaw("kept", true); }},
      {"a raw line end on row 25 scrolls all rows",
       [](Screen& s) {
         s.SetCursor(25, 1);
         s.RawLineEnd();
       }},
      {"the function-key line on", [](Screen& s) { s.SetFunctionKeyLine(true); }},
      {"the cursor shows on a blank", [](Screen& s) { s.SetCursorShape(CursorShape::HalfBlock); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    for (int row = 1; row <= kRows; ++row) {
      rig.screen.SetColor(row % 2 ? 14 : 3, row % 8);
      rig.screen.SetCursor(row, 1);
      rig.screen.PutText(std::string_view("x  x      "));
    }
    rig.Frame();
    // Blanks whose foreground alone changes: the terminal keeps the old one, and the next
    // frame has nothing to send for them.
    for (int row = 1; row <= kRows; ++row) {
      rig.screen.SetColor(row % 2 ? 3 : 14, row % 8);
      rig.screen.SetCursor(row, 6);
      rig.screen.PutText(std::string_view("     "));
    }
    rig.Frame();
    rig.screen.SetColor(12, 5);
    rig.screen.Locate(7, 7);
    c.change(rig.screen);
    rig.Frame();
    ExpectGridShows(rig.grid, rig.screen, 80, 25);
    EXPECT_EQ(rig.grid.row, rig.screen.cursorRow());
    EXPECT_EQ(rig.grid.column, std::min(rig.screen.cursorColumn(), kCols));
  }
}

// One renderer shown two screens in turn: each frame shows the screen it is given.
TEST(Renderer, AnotherScreenIsComparedWithWhatTheTerminalShows) {
  Rig rig;
  rig.screen.PutText(std::string_view("first screen"));
  rig.Frame();
  Screen other;
  other.Locate(2, 3);
  other.PutText(std::string_view("second"));
  rig.renderer.Frame(other);
  rig.grid.Feed(rig.term.TakeOutput());
  ExpectGridShows(rig.grid, other, 80, 25);
}

// Random drawing, scrolling and cursor changes, frame after frame: the terminal always ends
// up showing the model, with the cursor on the model's cursor.
TEST(Renderer, RandomFramesKeepTheTerminalEqualToTheModel) {
  for (auto [columns, rows] : {std::pair{80, 25}, {50, 12}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    Rig rig(columns, rows);
    if (!ScreenFits(columns, rows)) rig.renderer.StopSizeNotice();  // the part that fits, frame after frame
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int bells = 0;
    for (int frame = 0; frame < 300; ++frame) {
      for (int op = pick(0, 6); op > 0; --op) {
        switch (pick(0, 7)) {
          case 0: rig.screen.Locate(pick(1, 25), pick(1, 80)); break;
          case 1: rig.screen.SetColor(pick(0, 31), pick(0, 15)); break;
          case 2: {
            std::string text(static_cast<std::size_t>(pick(0, 30)), ' ');
            for (char& ch : text) ch = static_cast<char>(pick(32, 255));
            rig.screen.PutText(text);
            break;
          }
          case 3: rig.screen.PutGlyph(static_cast<std::uint8_t>(pick(0, 255))); break;
          case 4: rig.screen.LineEnd(); break;
          case 5: rig.screen.SetCursorShape(static_cast<CursorShape>(pick(0, 2))); break;
          case 6:
            rig.screen.Beep();
            ++bells;
            break;
          case 7:
            if (pick(0, 20) == 0) rig.screen.ClearScreen();
            break;
        }
      }
      rig.Frame();
      ExpectGridShows(rig.grid, rig.screen, columns, rows);
      ASSERT_EQ(rig.grid.bells, bells);
      ASSERT_EQ(rig.grid.cursorVisible, rig.screen.cursorShape() != CursorShape::Hidden);
      ASSERT_EQ(rig.grid.row, std::min(rig.screen.cursorRow(), rows));
      ASSERT_EQ(rig.grid.column, std::min({rig.screen.cursorColumn(), 80, columns}));
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(rig.renderer.writeCalls(), static_cast<std::size_t>(rig.term.writes()));
  }
}

TEST(Renderer, LargeFramesAreSynchronizedAndSmallOnesAreNot) {
  Rig rig;
  const std::string full = rig.Frame();
  EXPECT_EQ(full.substr(0, 8), "\x1b[?2026h");
  EXPECT_EQ(full.substr(full.size() - 8), "\x1b[?2026l");
  rig.screen.PutText(std::string_view("x"));
  EXPECT_EQ(rig.Frame().find("2026"), std::string::npos);
}

}  // namespace
}  // namespace quorvale
