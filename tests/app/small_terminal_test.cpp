// A terminal smaller than the screen: the program runs as on a full one, the terminal shows
// the size notice meanwhile, and the end of the run leaves what fits of the last screen.
#include <gtest/gtest.h>

#include <string>

#include "support/program_harness.h"
#include "support/screen_fixture.h"

namespace quorvale::testing {
namespace {

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The road of a typical run: the form answered, "y", then Exit and the farewell.
void Road(ProgramHarness& h) {
  h.Keys({Enter()});
  for (const char* answer : {"Ann", "Smith", "12 Elm Street", "Springfield", "OR", "Night Owl", "1-555-0100",
                             "1-555-0101", "14400", "FrontRow", "Annie", "Wildcat"})
    h.Line(answer);
  h.Type("y").Keys({Left(), Enter()});
  h.Run();
}

TEST(SmallTerminal, TheRoadWritesTheSameFileAndScreenWhileTheTerminalShowsTheNotice) {
  ProgramHarness full;
  Road(full);
  ProgramHarness small;
  small.terminal.SetSize(60, 20);
  Road(small);

  EXPECT_EQ(small.exitStatus(), 0);
  ASSERT_EQ(small.memory.files.count("SMITH.APP"), 1u);
  EXPECT_EQ(small.memory.files, full.memory.files);
  EXPECT_EQ(ScreenToFixtureText(small.screen()), ScreenToFixtureText(full.screen()));

  const std::string out = small.terminal.output();
  EXPECT_EQ(CountOf(out, "This program needs a terminal of 80x25;"), 1u) << "the notice, written once";
  EXPECT_EQ(CountOf(out, "this one is 60x20."), 1u);
  const std::string afterNotice = out.substr(out.find("this one is 60x20."));
  EXPECT_EQ(CountOf(afterNotice, "Name of your BBS:"), 0u) << "nothing of the form reached the terminal";
  // The farewell's reminder, inside the terminal's 60 columns, is what the last frame leaves.
  const std::string reminder = "Don't forget to send the Smith.APP file";
  ASSERT_NE(full.screen().RowText(13).find(reminder), std::string::npos);
  EXPECT_NE(afterNotice.find(reminder), std::string::npos);
}

}  // namespace
}  // namespace quorvale::testing
