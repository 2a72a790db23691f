// The soak's own checks catch what they are there for: a soak whose checks cannot fail would
// pass whatever the program does.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/renderer.h"
#include "console/screen.h"
#include "soak/screen_invariants.h"
#include "soak/soak_file_system.h"
#include "soak/soak_terminal.h"
#include "support/temp_dir.h"

namespace quorvale::testing {
namespace {

// Matches on a fragment, so a check names the fault it expects without fixing the whole line. An
// empty list gives false, which means a passing Mentions also proves that a fault was reported.
bool Mentions(const std::vector<std::string>& faults, const std::string& text) {
  for (const std::string& f : faults)
    if (f.find(text) != std::string::npos) return true;
  return false;
}

// A fresh screen passes at all three moments, so it is the base for the cases below: each starts
// from its own new Screen and breaks a rule from there.
TEST(SoakChecks, ScreenInvariantsHoldForASoundScreenAndFailForBrokenOnes) {
  Screen fresh;
  EXPECT_TRUE(ScreenFaults(fresh, SoakMoment::OtherWait).empty());
  EXPECT_TRUE(ScreenFaults(fresh, SoakMoment::LineEntry).empty());
  EXPECT_TRUE(ScreenFaults(fresh, SoakMoment::RunEnded).empty());

  Screen onRow25;
  onRow25.Locate(25, 1);
  onRow25.PutText("x");
  EXPECT_TRUE(Mentions(ScreenFaults(onRow25, SoakMoment::OtherWait), "function-key line off, row 25 shows"));
  EXPECT_TRUE(Mentions(ScreenFaults(onRow25, SoakMoment::OtherWait), "cursor on row 25"));
  EXPECT_TRUE(ScreenFaults(onRow25, SoakMoment::RunEnded).empty());  // the end of a run may write there

  Screen overLabels;
  overLabels.SetFunctionKeyLine(true);
  EXPECT_TRUE(ScreenFaults(overLabels, SoakMoment::LineEntry).empty());
  overLabels.SetCursor(25, 3);
  overLabels.PutRaw("*");
  // Back in the text window the cursor breaks no rule itself, and the label overwritten at column
  // 3 is what remains to report.
  overLabels.SetCursor(10, 1);
  EXPECT_TRUE(Mentions(ScreenFaults(overLabels, SoakMoment::LineEntry), "function-key line on, row 25 shows"));
  EXPECT_TRUE(Mentions(ScreenFaults(overLabels, SoakMoment::RunEnded), "function-key line on"));

  // The last key's wait may stand on row 25, over the labels.
  Screen lastKey;
  lastKey.SetFunctionKeyLine(true);
  lastKey.SetCursor(24, 1);
  lastKey.RawLineEnd();
  lastKey.PutRaw("Hit any key to return to system");
  EXPECT_TRUE(WaitsForLastKey(lastKey));
  // The moment passed in is a plain OtherWait; the exemption for row 25 comes from what the screen
  // shows, the text with the cursor behind it.
  EXPECT_TRUE(ScreenFaults(lastKey, SoakMoment::OtherWait).empty());

  Screen twoColours;
  twoColours.SetColor(1, 3);
  twoColours.SetFunctionKeyLine(true);
  twoColours.SetColor(7, 0);
  twoColours.SetFunctionKeyLine(false);
  twoColours.SetColor(1, 3);
  twoColours.SetCursor(25, 1);
  // A blank over a blank leaves the text of row 25 correct, so only its colour, 1 on 3 among cells
  // of 7 on 0, can give this cell away.
  twoColours.PutRaw(" ", false);
  twoColours.SetCursor(1, 1);
  EXPECT_TRUE(Mentions(ScreenFaults(twoColours, SoakMoment::OtherWait), "more than one colour"));

  Screen pending;
  pending.SetCursor(5, kPendingColumn);
  EXPECT_TRUE(ScreenFaults(pending, SoakMoment::OtherWait).empty());
  // Column 81 is one past the last cell. Other waits allow it, but line entry needs the cursor on
  // a real cell.
  EXPECT_TRUE(Mentions(ScreenFaults(pending, SoakMoment::LineEntry), "line entry waits with the cursor at (5,81)"));

  Screen offScreen;
  offScreen.SetCursor(26, 1);
  EXPECT_TRUE(Mentions(ScreenFaults(offScreen, SoakMoment::RunEnded), "cursor off the screen"));

  Screen shown;
  shown.SetCursorShape(CursorShape::Underline);
  EXPECT_TRUE(Mentions(ScreenFaults(shown, SoakMoment::RunEnded), "cursor shown"));
}

TEST(SoakChecks, TerminalPictureFollowsTheRendererAndSeesWhatItMissed) {
  SoakTerminal terminal;
  Renderer renderer(terminal);
  Screen screen;
  screen.SetColor(14, 1);
  screen.ClearScreen();
  screen.Locate(3, 78);
  // Foreground 27 is legal as the current colour (0..31) but not in a cell (0..15), and five
  // characters from column 78 are two more than the row has room for.
  screen.SetColor(27, 2);
  screen.PutText(std::string("a\xb0\x01\xdb\x7f", 5));
  screen.Beep();
  screen.SetCursorShape(CursorShape::HalfBlock);
  renderer.Frame(screen);
  EXPECT_TRUE(terminal.picture().Differences(screen).empty());
  EXPECT_TRUE(terminal.picture().oddities().empty());

  // A change the renderer was not told of.
  screen.PutText("z");
  EXPECT_TRUE(Mentions(terminal.picture().Differences(screen), "where the model has U+007A"));
  renderer.Frame(screen);
  EXPECT_TRUE(terminal.picture().Differences(screen).empty());

  // After a resize the terminal shows nothing the program has not painted again: too small,
  // the size notice, or at the end of a run the part of the screen that fits.
  terminal.Resize(30, 7);
  EXPECT_TRUE(Mentions(terminal.picture().Differences(screen), "not the size notice"));
  EXPECT_TRUE(Mentions(terminal.picture().Differences(screen, true), "shows nothing"));
  renderer.Frame(screen);
  // The same picture passes as a waiting screen and fails as an ended run, because the size notice
  // stands where the end of a run needs the part of the screen that fits. StopSizeNotice and
  // another frame turn that round.
  EXPECT_TRUE(terminal.picture().Differences(screen).empty());
  EXPECT_FALSE(terminal.picture().Differences(screen, true).empty());
  renderer.StopSizeNotice();
  renderer.Frame(screen);
  EXPECT_TRUE(terminal.picture().Differences(screen, true).empty());
  terminal.Resize(kCols, kRows);
  EXPECT_TRUE(Mentions(terminal.picture().Differences(screen), "shows nothing"));
  renderer.Frame(screen);
  EXPECT_TRUE(terminal.picture().Differences(screen).empty());

  screen.SetCursorShape(CursorShape::Hidden);
  EXPECT_TRUE(Mentions(terminal.picture().Differences(screen), "the cursor is shown"));
  // Bells are compared as well as cells: this one is in the model, but no frame has passed it to
  // the terminal.
  screen.Beep();
  EXPECT_TRUE(Mentions(terminal.picture().Differences(screen), "bells"));
}

TEST(SoakChecks, FileSystemRefusesAndRecordsNamesThatLeaveTheDirectory) {
  ScopedWorkDir outer;
  std::filesystem::create_directory("inner");
  // Working one level down makes "../ESCAPE.APP" point into the outer temporary directory, where
  // the test can look for a file that got out.
  std::filesystem::current_path("inner");
  SoakFileSystem fs;
  for (const char* name : {"../ESCAPE.APP", "/tmp/ESCAPE.APP", "SUB/X.APP", "..", ".", "../QUORVALE.NA"})
    EXPECT_LT(fs.OpenForWriting(name).handle, 0) << name;
  // The set keeps distinct names, and all six differ: four contain a slash, the others are "." and
  // "..".
  EXPECT_EQ(fs.outside.size(), 6u);
  EXPECT_FALSE(std::filesystem::exists(outer.path() / "ESCAPE.APP"));
  const OpenedFile smith = fs.OpenForWriting("SMITH.APP");
  ASSERT_GE(smith.handle, 0);
  EXPECT_EQ(fs.Commit(smith.handle), 0);
  EXPECT_TRUE(std::filesystem::exists("SMITH.APP"));
  EXPECT_EQ(fs.outside.size(), 6u);
  // Refused names return before the counting, so only SMITH.APP, which did not exist when it was
  // opened, adds to the count.
  EXPECT_EQ(fs.filesCreated, 1);
}

}  // namespace
}  // namespace quorvale::testing
