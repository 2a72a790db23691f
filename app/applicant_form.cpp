#include "app/applicant_form.h"

#include <string>

#include "app/glyphs.h"
#include "app/screen_pieces.h"
#include "app/steps.h"
#include "console/keystroke.h"
#include "console/palette.h"

namespace quorvale {

namespace {

// The frame's top edge carries the caption; under a blank row come the fields, one row each,
// then a blank row, the closing question, a blank row and the bottom edge.
constexpr int kFrameTop = 5;
constexpr int kFrameLeft = 5;
constexpr int kFrameInner = 60;
constexpr int kCaptionColumn = 50;
constexpr int kFirstFieldRow = kFrameTop + 2;
constexpr int kFieldCount = static_cast<int>(kApplicantFields.size());
// With twelve fields the rows are 7 to 18, the question stands on 7 + 12 + 1 = 20 and the bottom
// edge on 22.
constexpr int kQuestionRow = kFirstFieldRow + kFieldCount + 1;
constexpr int kFrameBottom = kQuestionRow + 2;
static_assert(kFrameBottom <= kTextWindowBottom, "the form's frame must fit above the last row");
constexpr int kLabelColumn = 7;
constexpr int kAnswerColumn = 34;
constexpr int kBarWidth = 31;

constexpr int FieldRow(std::size_t field) { return kFirstFieldRow + static_cast<int>(field); }

enum class Answer { Yes, No, Escape };

void DrawForm(Console& c, ErrorTrap& trap) {
  Steps s(c);
  DrawMenuBar(s, MenuBarItem::EnterYourInfo);
  DrawRule(s);
  DrawBackdrop(s, 4, 6);
  s.Color(palette::kLightCyan, palette::kBlack);
  s.Frame(kFrameTop, kFrameBottom, kFrameLeft, kFrameInner);
  s.Color(palette::kYellow, palette::kBlue);
  s.Put(kFrameTop, kCaptionColumn, " Entering Info ");
  s.Color(palette::kLightGrey, palette::kBlack);
  for (std::size_t i = 0; i < kApplicantFields.size(); ++i)
    s.Put(FieldRow(i), kLabelColumn, kApplicantFields[i].formLabel);
  trap.Run(s);
}

void AskQuestions(Console& c, ErrorTrap& trap, ApplicantRecord& record) {
  for (std::size_t i = 0; i < kApplicantFields.size(); ++i) {
    const int row = FieldRow(i);
    Steps s(c);
    // The line typed, redisplayed and kept: empty for the steps after an entry that failed.
    std::string& answer = s.Shared(std::string());
    s.Color(palette::kBlue, palette::kGreen);
    s.Put(row, kAnswerColumn, s.Keep(RepeatChar(kBarWidth, std::string_view(&glyph::kLightShade, 1))));
    s.Locate(row, kAnswerColumn);
    s.Add([&c, &answer] { answer = c.EditField(); });
    s.Locate(row, kAnswerColumn);
    s.Color(palette::kLightGrey, palette::kBlack);
    s.Line(s.Keep(std::string(kBarWidth, ' ')));
    s.Color(palette::kCyan, palette::kBlack);
    s.Add([&c, &answer, row] {
      c.Locate(row, kAnswerColumn);
      c.PutLine(answer);
    });
    s.Add([&record, &answer, i] { record.*kApplicantFields[i].member = answer; });
    trap.Run(s);
  }
}

// One key wait: the keys the question does not take beep within it.
Answer WaitForAnswer(Console& c) {
  for (;;) {
    std::string key = c.WaitKey();
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] - 'A' + 'a');
    if (key == "y") return Answer::Yes;
    if (key == "n") return Answer::No;
    if (key == CharKey(chr::kEsc)) return Answer::Escape;
    c.Beep();
  }
}

Answer AskClosingQuestion(Console& c, ErrorTrap& trap) {
  Steps s(c);
  // Esc when the wait failed: the form is left rather than asked again.
  Answer& answer = s.Shared(Answer::Escape);
  s.Color(palette::kLightGrey, palette::kBlack);
  s.Put(kQuestionRow, kLabelColumn, "Does the above information look correct? (Y/N/ESC)");
  s.Add([&c, &answer] { answer = WaitForAnswer(c); });
  trap.Run(s);
  return answer;
}

void TellLastNameMissing(Console& c, ErrorTrap& trap) {
  Steps s(c);
  s.Locate(kQuestionRow, kLabelColumn);
  s.Color(palette::kYellow, palette::kBlack);
  s.Line("You MUST enter a LAST name!  [ENTER]              ");
  s.WaitForKey();
  trap.Run(s);
}

}  // namespace

FormOutcome RunApplicantForm(Console& console, ErrorTrap& trap, ApplicantRecord& record) {
  for (;;) {
    DrawForm(console, trap);
    AskQuestions(console, trap, record);
    switch (AskClosingQuestion(console, trap)) {
      case Answer::Yes:
        if (!record.lastName.empty()) return FormOutcome::Confirmed;
        TellLastNameMissing(console, trap);
        break;
      case Answer::No: break;
      case Answer::Escape: return FormOutcome::Left;
    }
  }
}

}  // namespace quorvale
