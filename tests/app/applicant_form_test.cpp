/*
 * Drives the whole program through its application form and checks the screen, the stored record
 * and the files held in memory. Each test queues its complete key script before calling Run, then
 * inspects what the run left behind, so a script that stops early shows the form at that point.
 * The first Enter opens the form from the start screen, and twelve answered lines lead to the
 * closing question.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/screen_text.h"

namespace quorvale::testing {
namespace {

// In form order: answer i is shown on row 7 + i. Index 1 is the last name, which other tests
// replace.
const std::array<std::string, 12> kAnswers = {"Ann",   "Smith",     "12 Elm Street", "Springfield",
                                              "OR",    "Night Owl", "1-555-0100",    "1-555-0101",
                                              "14400", "FrontRow",  "Annie",         "Wildcat"};

void TypeAnswers(ProgramHarness& h, const std::array<std::string, 12>& answers) {
  for (const std::string& a : answers) h.Line(a);
}

TEST(ApplicantForm, DrawnFormWaitsOnTheFirstBar) {
  ProgramHarness h;
  h.Keys({Enter()});
  h.Run();
  ExpectScreenMatchesFixture(h.screen(), "form_drawn.txt");
}

TEST(ApplicantForm, AnswersAreShownBackAndStoredInOrder) {
  ProgramHarness h;
  h.Keys({Enter()});
  TypeAnswers(h, kAnswers);
  h.Run();
  const Screen& s = h.screen();
  for (int i = 0; i < 12; ++i) {
    const std::string& a = kAnswers[static_cast<std::size_t>(i)];
    // The extra blank shows that the bar is gone right behind the answer: "OR" on row 11 must read
    // "OR " from column 34.
    EXPECT_EQ(CellText(s, 7 + i, 34, a.size() + 1), a + " ") << "row " << 7 + i;
    EXPECT_EQ(s.cell(7 + i, 34).color, (CellColor{3, 0, false}));
    // The bar is 31 cells wide, so column 64 is its last one (34 + 30).
    EXPECT_EQ(s.cell(7 + i, 64).ch, ' ');  // the bar is gone
  }
  EXPECT_EQ(CellText(s, 20, 7, 50), "Does the above information look correct? (Y/N/ESC)");
  EXPECT_EQ(h.program().record().lastName, "Smith");
  EXPECT_EQ(h.program().record().bbsSoftware, "Wildcat");
  ExpectScreenMatchesFixture(s, "form_answered.txt");
}

TEST(ApplicantForm, NoAsksAgainFromEmptyBarsAndKeepsOldAnswersUntilReentered) {
  for (char no : {'n', 'N'}) {
    ProgramHarness h;
    h.Keys({Enter()});
    TypeAnswers(h, kAnswers);
    // Two lines and no more, so the second pass stops at the third question with the first two
    // fields replaced.
    h.Type(std::string(1, no)).Line("Bob").Line("Jones");
    h.Run();
    const ApplicantRecord& r = h.program().record();
    EXPECT_EQ(r.firstName, "Bob");
    EXPECT_EQ(r.lastName, "Jones");
    EXPECT_EQ(r.street, "12 Elm Street");  // not asked again yet
    const Screen& s = h.screen();
    EXPECT_EQ(CellText(s, 9, 34, 31), std::string(31, '\xB0'));  // the third bar waits
    EXPECT_EQ(CellText(s, 10, 34, 31), std::string(31, ' '));    // earlier answers are gone
    EXPECT_EQ(CellText(s, 20, 7, 10), std::string(10, ' '));
  }
}

TEST(ApplicantForm, EscReturnsToTheStartScreenWithAnswersKept) {
  // A run without keys supplies the start screen to compare with; the comparison covers the
  // characters, not the colours.
  ProgramHarness start;
  start.Run();
  ProgramHarness h;
  h.Keys({Enter()});
  TypeAnswers(h, kAnswers);
  h.Keys({Esc()});
  h.Run();
  EXPECT_EQ(h.program().menu().state(), MenuState::BeginItem);
  EXPECT_EQ(h.program().record().city, "Springfield");
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(h.screen().RowText(r), start.screen().RowText(r)) << "row " << r;
  EXPECT_TRUE(h.memory.files.empty());
}

TEST(ApplicantForm, EmptyLastNameIsRefusedUntilAnyKey) {
  std::array<std::string, 12> answers = kAnswers;
  answers[1] = "";
  ProgramHarness h;
  h.Keys({Enter()});
  TypeAnswers(h, answers);
  h.Type("y");
  h.Run();
  const Screen& s = h.screen();
  // The closing question is 50 characters long and this message is shorter, so the trailing blanks
  // prove that the rest of the question was erased.
  EXPECT_EQ(CellText(s, 20, 7, 50), "You MUST enter a LAST name!  [ENTER]              ");
  EXPECT_EQ(s.cell(20, 7).color, (CellColor{14, 0, false}));

  // A second run is needed because the first one stopped with the message still on the screen.
  ProgramHarness again;
  again.Keys({Enter()});
  TypeAnswers(again, answers);
  again.Type("yq");  // any key, not only Enter, redraws the form
  again.Run();
  EXPECT_EQ(CellText(again.screen(), 7, 34, 31), std::string(31, '\xB0'));
  EXPECT_EQ(CellText(again.screen(), 20, 7, 50), std::string(50, ' '));
  EXPECT_TRUE(again.memory.files.empty());
}

TEST(ApplicantForm, OtherKeysAtTheClosingQuestionBeep) {
  ProgramHarness h;
  h.Keys({Enter()});
  TypeAnswers(h, kAnswers);
  // Four keys, one bell each. Enter is among them, so the question has no default answer.
  h.Keys({Keystroke::Char('x'), Down(), Keystroke::Ext(ext::kF1), Enter()});
  h.Run();
  EXPECT_EQ(h.screen().bellCount(), 4);
  EXPECT_EQ(CellText(h.screen(), 20, 7, 50), "Does the above information look correct? (Y/N/ESC)");
}

TEST(ApplicantForm, LastNameOfBlanksIsAccepted) {
  std::array<std::string, 12> answers = kAnswers;
  // Two blanks are not an empty name; they are kept as typed and become the file name's stem.
  answers[1] = "  ";
  ProgramHarness h;
  h.Keys({Enter()});
  TypeAnswers(h, answers);
  h.Type("Y");
  h.Run();
  EXPECT_EQ(h.program().menu().state(), MenuState::BeginItem);
  EXPECT_EQ(h.memory.files.count("  .APP"), 1u);
}

TEST(ApplicantForm, LongAnswerStartsOnTheNextRow) {
  // From column 34 there is room for 81 - 34 = 47 bytes, so the screen's fit rule sends all 60 to
  // the next row.
  const std::string sixty(60, 'w');
  ProgramHarness h;
  h.Keys({Enter()});
  h.Line(sixty);
  h.Run();
  const Screen& s = h.screen();
  // From column 1 of the row below, over its label; the next bar then covers part of it.
  EXPECT_EQ(CellText(s, 8, 1, 33), std::string(33, 'w'));
  EXPECT_EQ(s.cell(8, 1).color, (CellColor{3, 0, false}));
  // The bar was cleared on row 7 although the answer did not land there.
  EXPECT_EQ(CellText(s, 7, 34, 31), std::string(31, ' '));
}

}  // namespace
}  // namespace quorvale::testing
