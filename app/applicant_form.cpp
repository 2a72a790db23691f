#include "app/applicant_form.h"

#include <string>

#include "app/screen_pieces.h"
#include "app/step_list.h"
#include "console/keystroke.h"

namespace quorvale {

namespace {

constexpr int kAnswerColumn = 34;
constexpr int kBarWidth = 31;
constexpr int kQuestionRow = 20;

enum class Answer { Yes, No, Escape };

void DrawForm(Console& c, ErrorTrap& trap) {
  StepList s(c);
  s.Add([&] { DrawMenuBar(c, MenuBarItem::EnterYourInfo); });
  s.Add([&] { DrawRule(c); });
  s.Add([&] { DrawBackdrop(c, 4, 6); });
  s.Color(11, 0);
  s.Frame(5, 22, 5, 60);
  s.Color(14, 1);
  s.Put(5, 50, " Entering Info ");
  s.Color(7, 0);
  for (int i = 0; i < 12; ++i) s.Put(7 + i, 7, std::string(kApplicantFields[static_cast<std::size_t>(i)].formLabel));
  trap.Run(s.steps());
}

void AskQuestions(Console& c, ErrorTrap& trap, ApplicantRecord& record) {
  for (int i = 0; i < 12; ++i) {
    const int row = 7 + i;
    std::string answer;
    trap.Run({
        [&] { c.SetColor(1, 2); },
        [&] { c.Locate(row, kAnswerColumn); c.PutLine(RepeatChar(kBarWidth, std::string(1, glyph::kLightShade))); },
        [&] { c.Locate(row, kAnswerColumn); },
        [&] { answer = c.EditField(); },
        [&] { c.Locate(row, kAnswerColumn); },
        [&] { c.SetColor(7, 0); },
        [&] { c.PutLine(std::string(kBarWidth, ' ')); },
        [&] { c.SetColor(3, 0); },
        [&] { c.Locate(row, kAnswerColumn); c.PutLine(answer); },
        [&] { record.*kApplicantFields[static_cast<std::size_t>(i)].member = answer; },
    });
  }
}

Answer AskClosingQuestion(Console& c, ErrorTrap& trap) {
  Answer answer = Answer::Escape;
  trap.Run({
      [&] { c.SetColor(7, 0); },
      [&] { c.Locate(kQuestionRow, 7); c.PutLine("Does the above information look correct? (Y/N/ESC)"); },
      [&] {
        for (;;) {
          std::string key = c.WaitKey();
          if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] - 'A' + 'a');
          if (key == "y") { answer = Answer::Yes; return; }
          if (key == "n") { answer = Answer::No; return; }
          if (key == key::kEsc) { answer = Answer::Escape; return; }
          c.Beep();
        }
      },
  });
  return answer;
}

void TellLastNameMissing(Console& c, ErrorTrap& trap) {
  trap.Run({
      [&] { c.Locate(kQuestionRow, 7); },
      [&] { c.SetColor(14, 0); },
      [&] { c.PutLine("You MUST enter a LAST name!  [ENTER]              "); },
      [&] { c.WaitKey(); },
  });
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
