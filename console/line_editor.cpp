#include "console/line_editor.h"

namespace quorvale {

LineEditor::LineEditor(Screen& screen, Keyboard& keyboard, std::function<void()> show)
    : screen_(screen), keyboard_(keyboard), show_(std::move(show)) {}

// Placeholder until the full editor lands: characters and Enter only.
LineEditor::Result LineEditor::Run() {
  Result r;
  for (;;) {
    show_();
    std::optional<Keystroke> k = keyboard_.Next();
    if (!k) return {Outcome::InputEnded, r.text};
    if (k->kind != Keystroke::Kind::Character) continue;
    if (k->code == 13) return r;
    if (k->code == 3) return {Outcome::Break, r.text};
    r.text.push_back(static_cast<char>(k->code));
    screen_.PutGlyph(k->code);
  }
}

}  // namespace quorvale
