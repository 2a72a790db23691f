// Arbitrary keystrokes into line entry, with pauses and break requests among them, one entry
// after another until input ends. Checks: a
// line holds at most 255 bytes, the cursor never leaves the screen, every entry ends, and
// only an entry that would start on row 25 is refused.
#include <cstdint>
#include <string>

#include "base/error_code.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "fuzz_input.h"

using quorvale::Keyboard;
using quorvale::LineEditor;
using quorvale::Screen;

namespace {

void CheckCursor(const Screen& screen) {
  QUORVALE_FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= quorvale::kRows);
  QUORVALE_FUZZ_CHECK(screen.cursorColumn() >= 1 && screen.cursorColumn() <= quorvale::kPendingColumn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  // Where the first entry starts, and whether standard input is the keyboard.
  const std::uint8_t row = input.ConsumeIntegral<std::uint8_t>();
  const std::uint8_t column = input.ConsumeIntegral<std::uint8_t>();
  const std::uint8_t flags = input.ConsumeIntegral<std::uint8_t>();
  const bool fromKeyboard = (flags & 1) == 0;
  quorvale::testing::FakeTerminal terminal(fromKeyboard);
  quorvale::fuzz::TypeReads(terminal, quorvale::fuzz::ReadsFrom(input, seed));
  Keyboard keyboard(terminal);

  Screen screen;
  screen.Locate(1 + row % quorvale::kRows, 1 + column % quorvale::kCols);
  if (flags & 2) {  // start at the pending column, as behind a prompt that ended in column 80
    screen.Locate(1 + row % quorvale::kRows, quorvale::kCols);
    screen.PutGlyph('>');
  }

  // An entry that never ends is caught by the fuzzer's time limit.
  for (;;) {
    LineEditor editor(screen, keyboard, [&] { CheckCursor(screen); });
    LineEditor::Result result;
    try {
      result = editor.Run();
    } catch (const quorvale::Failure& failure) {
      // Only a start on row 25 (the first one, or "*Break*" run on there) is refused.
      QUORVALE_FUZZ_CHECK(failure.code() == quorvale::code::kIllegalFunctionCall);
      QUORVALE_FUZZ_CHECK(screen.cursorRow() == quorvale::kRows && screen.cursorColumn() != quorvale::kPendingColumn);
      return 0;
    }
    QUORVALE_FUZZ_CHECK(result.text.size() <= LineEditor::kMaxLength);
    CheckCursor(screen);
    if (result.outcome == LineEditor::Outcome::InputEnded) break;
  }
  QUORVALE_FUZZ_CHECK(keyboard.ended());
  return 0;
}
