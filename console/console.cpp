#include "console/console.h"

#include <chrono>

#include "base/deadline.h"
#include "base/error_code.h"
#include "console/line_editor.h"
#include "console/run_end.h"

namespace quorvale {

namespace {
constexpr int kHitAnyKeyPauseMs = 300;
}

Console::Console(Terminal& terminal) : terminal_(terminal), keyboard_(terminal), renderer_(terminal) {}

void Console::Show() {
  if (terminal_.TakeRepaintRequest()) renderer_.Invalidate();
  renderer_.Frame(screen_);
}

std::string Console::PollKey() {
  Show();
  for (;;) {
    if (!keyboard_.interactive()) {
      // A file or pipe: each byte is a key, and the poll waits for it.
      std::optional<Keystroke> k = keyboard_.Next();
      if (!k) throw EndOfRun::Finished();
      if (k->kind == Keystroke::Kind::Character) return k->KeyValue();
      continue;
    }
    if (!keyboard_.ReadAvailable()) {
      if (keyboard_.ended()) throw EndOfRun::Finished();
      return {};
    }
    std::optional<Keystroke> k = keyboard_.Next();
    if (!k) throw EndOfRun::Finished();
    if (k->kind == Keystroke::Kind::Break) continue;  // Ctrl-Break: look at the queue again
    return k->KeyValue();                             // empty for a discarded keystroke
  }
}

std::string Console::WaitKey() {
  for (;;) {
    std::string k = PollKey();
    if (!k.empty()) return k;
    keyboard_.SleepUntilInput();
  }
}

std::string Console::EditField() {
  LineEditor editor(screen_, keyboard_, [this] { Show(); });
  LineEditor::Result r = editor.Run();
  switch (r.outcome) {
    case LineEditor::Outcome::Entered: return r.text;
    case LineEditor::Outcome::Break: throw EndOfRun::BrokenOff();
    case LineEditor::Outcome::InputEnded:
      if (!keyboard_.interactive()) Raise(code::kInputPastEnd);
      throw EndOfRun::Finished();  // the terminal went away
  }
  return r.text;
}

std::string Console::PromptLine(std::string_view prompt) {
  for (;;) {
    // Byte by byte, so a long prompt wraps where it stands instead of starting a new row.
    for (std::size_t i = 0; i < prompt.size(); ++i) PutText(prompt.substr(i, 1));
    std::string line = EditField();
    PutLine();
    if (IsSingleItem(line)) return line;
    PutLine();
    PutLine("Redo from start");
  }
}

bool IsSingleItem(std::string_view line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return true;
  if (line[i] == '"') {
    std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return true;
    return line.find_first_not_of(' ', close + 1) == std::string_view::npos;
  }
  return line.find(',', i) == std::string_view::npos;
}

// Keys that arrive during the pause (a held Ctrl-C, say) are thrown away rather than taken as
// the answer. Waiting on the terminal rather than sleeping ends the pause at once when nothing
// can come any more.
void Console::PauseSwallowingKeys(int ms) {
  const Deadline deadline = Deadline::In(std::chrono::milliseconds(ms));
  for (;;) {
    const int left = deadline.MillisecondsLeft();
    if (left == 0 || !terminal_.WaitForInput(left)) return;
    keyboard_.ReadAvailable();
    keyboard_.Clear();
    if (keyboard_.ended()) return;
  }
}

void Console::AskForAnyKey() {
  if (!keyboard_.interactive() || !terminal_.OutputIsScreen()) return;
  screen_.RawLineEnd();
  screen_.PutRaw("Hit any key to return to system");
  Show();
  PauseSwallowingKeys(kHitAnyKeyPauseMs);
  keyboard_.Clear();
  keyboard_.Next([this] { Show(); });  // any keystroke at all; none comes once the input has ended
  screen_.RawLineEnd();
}

void Console::Restore() {
  if (screen_.functionKeyLine()) screen_.SetFunctionKeyLine(false);
  screen_.SetCursorShape(CursorShape::Hidden);
  // The last screen stays after the program: a terminal too small for it keeps what fits of
  // it rather than a notice about a program that has ended.
  renderer_.StopSizeNotice();
  Show();
  terminal_.Restore();
}

}  // namespace quorvale
