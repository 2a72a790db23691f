/*
 * Runs ViewEchoList over an open Echos pull-down and checks its three pages and how many keys it
 * takes. Tests that need the pages answer each key wait from terminal.onIdle and keep a copy of
 * the screen; the others queue keys beforehand and look at what is left in the keyboard.
 */
#include "app/echo/echo_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/echo/echo_areas.h"
#include "app/echo/echo_test_support.h"
#include "app/error_trap.h"
#include "app/glyphs.h"
#include "console/console.h"
#include "console/keystroke.h"
#include "support/screen_fixture.h"

namespace quorvale {
namespace {

using testing::CellText;
using testing::DrawEchosPullDownOpen;
using testing::WatchedTerminal;

class EchoViewerTest : public ::testing::Test {
 protected:
  EchoViewerTest() : console(terminal), trap(console) {
    trap.Arm();
    DrawEchosPullDownOpen(console, MenuState::ViewItem);
  }

  // Runs the viewer, keeping the screen as it stands at each key wait and answering with a key.
  std::vector<Screen> ViewPagesOneKeyAtATime() {
    std::vector<Screen> pages;
    terminal.onIdle = [&] {
      pages.push_back(console.screen());
      terminal.Type(" ");
    };
    ViewEchoList(console, trap);
    // The callback holds a reference to the local `pages`, so it must be gone before this returns;
    // a later wait would otherwise write to a dead vector.
    terminal.onIdle = nullptr;
    return pages;
  }

  WatchedTerminal terminal;
  Console console;
  ErrorTrap trap;
};

TEST_F(EchoViewerTest, ShowsThreePagesOneKeyEach) {
  const std::vector<Screen> pages = ViewPagesOneKeyAtATime();
  ASSERT_EQ(pages.size(), 3u);
  testing::ExpectScreenMatchesFixture(pages[0], "echo_page1.txt");
  testing::ExpectScreenMatchesFixture(pages[1], "echo_page2.txt");
  testing::ExpectScreenMatchesFixture(pages[2], "echo_page3.txt");
}

TEST_F(EchoViewerTest, EveryPageStartsFromABlankBox) {
  const std::vector<Screen> pages = ViewPagesOneKeyAtATime();
  ASSERT_EQ(pages.size(), 3u);
  // Page 3 has six areas: nothing of page 2's lower half may show through.
  for (int row = 14; row <= 20; ++row) EXPECT_EQ(CellText(pages[2], row, 6, 69), std::string(69, ' ')) << "row " << row;
  // 12 blanks, 44 characters of text and 13 blanks fill the 69 columns, so the text begins at
  // column 6 + 12 = 18.
  EXPECT_EQ(CellText(pages[2], 21, 6, 69),
            std::string(12, ' ') + "  END OF LIST     Press any key to continue." + std::string(13, ' '));
  // The last area line of each page.
  const auto table = EchoAreaTable();
  // Pages hold 12, 12 and 6 areas, ending at table entries 11, 23 and 29; six fewer lines put the
  // last one on row 13 instead of 19. Only the length of the area line is compared.
  EXPECT_EQ(CellText(pages[0], 19, 7, 67).substr(0, EchoScreenLine(table[11]).size()), EchoScreenLine(table[11]));
  EXPECT_EQ(CellText(pages[1], 19, 7, 67).substr(0, EchoScreenLine(table[23]).size()), EchoScreenLine(table[23]));
  EXPECT_EQ(CellText(pages[2], 13, 7, 67).substr(0, EchoScreenLine(table[29]).size()), EchoScreenLine(table[29]));
}

TEST_F(EchoViewerTest, ThePullDownGoesButTheMenuBarStays) {
  const std::vector<Screen> pages = ViewPagesOneKeyAtATime();
  ASSERT_EQ(pages.size(), 3u);
  const Screen& s = pages[0];
  EXPECT_EQ(CellText(s, 2, 35, 7), " Echos ");
  EXPECT_EQ(s.cell(2, 35).color, (CellColor{1, 3}));
  // Row 3 is directly above the pull-down's items, so any remnant of its frame there would break
  // the run of 78 double-line glyphs.
  EXPECT_EQ(CellText(s, 3, 1, 80), std::string(78, glyph::kDouble) + "  ");
  for (int c = 1; c <= 78; ++c) ASSERT_EQ(s.cell(3, c).color, (CellColor{1, 0})) << "column " << c;
}

// Keys typed while page 1 is drawn take the viewer through, one page each, whatever they are.
TEST_F(EchoViewerTest, KeysTypedAheadPassAllThreePages) {
  int waits = 0;
  terminal.onIdle = [&] { ++waits; };
  for (Keystroke k : {Keystroke::Char(27), Keystroke::Ext(ext::kUp), Keystroke::Ext(ext::kF1)}) console.TypeAhead(k);
  ViewEchoList(console, trap);
  // Queued keys are used before the terminal is waited on, so the idle callback must not run at
  // all.
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(console.keyboard().size(), 0u);
  // The viewer returns with its last page still showing; bringing back the start screen is left to
  // the program around it.
  EXPECT_EQ(CellText(console.screen(), 21, 18, 44), "  END OF LIST     Press any key to continue.");
}

// The viewer must not empty the keyboard as it ends, since the next key belongs to the menus: four
// queued, three taken, one left.
TEST_F(EchoViewerTest, AFourthKeyIsLeftForTheMenus) {
  for (int i = 0; i < 4; ++i) console.TypeAhead(Keystroke::Char(27));
  ViewEchoList(console, trap);
  EXPECT_EQ(console.keyboard().size(), 1u);
}

}  // namespace
}  // namespace quorvale
