#include "console/line_editor.h"

#include <algorithm>
#include <utility>

#include "base/error_code.h"

namespace quorvale {

namespace {

constexpr char kBreakText[] = "*Break*";

bool IsWordChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Word left: back over what separates words, then over the word, to its first character.
std::size_t WordStartBefore(std::string_view text, std::size_t p) {
  while (p > 0 && !IsWordChar(text[p - 1])) --p;
  while (p > 0 && IsWordChar(text[p - 1])) --p;
  return p;
}

// Word right: over the rest of the word, then over what separates it from the next one.
std::size_t NextWordStart(std::string_view text, std::size_t p) {
  while (p < text.size() && IsWordChar(text[p])) ++p;
  while (p < text.size() && !IsWordChar(text[p])) ++p;
  return p;
}

// The keys the editor acts on, each with its class; every key not here is text (a character)
// or beeps (an extended key of the table), and a keystroke outside the table yields nothing.
struct KeyAction {
  Keystroke key;
  LineEditor::Action action = LineEditor::Action::Text;
};
using A = LineEditor::Action;
constexpr KeyAction kKeyActions[] = {
    {Keystroke::Char(chr::kEnter), A::Enter},
    {Keystroke::Char(chr::kBackspace), A::Backspace},
    {Keystroke::Ext(ext::kDel), A::Delete},
    {Keystroke::Char(chr::kTab), A::Tab},
    {Keystroke::Ext(ext::kLeft), A::Left},
    {Keystroke::Char(chr::kCtrlRightBracket), A::Left},
    {Keystroke::Ext(ext::kRight), A::Right},
    {Keystroke::Char(chr::kCtrlBackslash), A::Right},
    {Keystroke::Ext(ext::kHome), A::Home},
    {Keystroke::Char(chr::Ctrl('K')), A::Home},
    {Keystroke::Ext(ext::kEnd), A::End},
    {Keystroke::Char(chr::Ctrl('N')), A::End},
    {Keystroke::Ext(ext::kCtrlLeft), A::WordLeft},
    {Keystroke::Char(chr::Ctrl('B')), A::WordLeft},
    {Keystroke::Ext(ext::kCtrlRight), A::WordRight},
    {Keystroke::Char(chr::Ctrl('F')), A::WordRight},
    {Keystroke::Ext(ext::kCtrlEnd), A::DeleteToEnd},
    {Keystroke::Char(chr::Ctrl('E')), A::DeleteToEnd},
    {Keystroke::Char(chr::kEsc), A::EraseLine},
    {Keystroke::Char(chr::Ctrl('U')), A::EraseLine},
    {Keystroke::Char(chr::kCtrlEnter), A::LeaveInsert},  // Ctrl-J (and the line feeds of a file or pipe)
    {Keystroke::Ext(ext::kIns), A::SwitchInsert},
    {Keystroke::Char(chr::Ctrl('R')), A::SwitchInsert},
    {Keystroke::Char(chr::Ctrl('T')), A::FunctionKeyLine},
    {Keystroke::Char(chr::kCtrlC), A::Break},
    {Keystroke::Char(chr::Ctrl('G')), A::Bell},
    {Keystroke::Char(chr::Ctrl('L')), A::Bell},
    {Keystroke::Char(chr::kCtrl6), A::Bell},
    {Keystroke::Char(chr::kCtrlMinus), A::Bell},
    // 253 never comes from the keyboard; 0 comes only from a file or pipe, where it is ignored
    // like a keystroke that yields no key. 254 from there is text like any other byte.
    {Keystroke::Char(chr::kNeverTyped), A::Silent},
    {Keystroke::Char(0), A::Silent},
};

}  // namespace

LineEditor::LineEditor(Screen& screen, Keyboard& keyboard, std::function<void()> show)
    : screen_(screen), keyboard_(keyboard), show_(std::move(show)) {}

LineEditor::Result LineEditor::Run() {
  Begin();
  const bool interactive = keyboard_.interactive();
  for (;;) {
    // A burst of typed-ahead characters is placed as one piece once the queue runs dry. From a
    // file or pipe the group is placed only when full or before another key, so that what is
    // placed does not depend on how the bytes were split into reads.
    const bool waiting = keyboard_.ReadAvailable();
    if (!waiting && interactive) PlaceGroup();
    SetShape(true);
    if (!waiting) show_();
    std::optional<Keystroke> k = keyboard_.Next(show_);
    SetShape(false);
    if (!k) {
      // A group still gathering from a file or pipe is not placed: the entry fails anyway.
      RewriteRest();
      return {Outcome::InputEnded, text_};
    }
    // A line feed from a file or pipe (the second half of a CR LF line end) is no key at all:
    // unlike Ctrl-J typed on the keyboard it leaves insert mode and the typed group alone.
    if (!interactive && *k == Keystroke::Char(chr::kCtrlEnter)) continue;
    const Action action = Classify(*k);
    if (action == Action::Text) {
      if (group_.size() == kGroupSize) PlaceGroup();
      group_.push_back(static_cast<char>(k->code));
      continue;
    }
    PlaceGroup();
    if (action == Action::Enter) {
      insert_ = false;
      RewriteRest();
      return {Outcome::Entered, text_};
    }
    if (action == Action::Break) {
      // With the group placed the cursor stands where the operator sees it: behind text typed
      // at the end, inside the text after a move. "*Break*" goes there over whatever the cells
      // hold, in their own colours.
      RewriteRest();
      keyboard_.Clear();
      screen_.PutRaw(kBreakText, true);
      return {Outcome::Break, text_};
    }
    Act(action);
  }
}

void LineEditor::Begin() {
  text_.clear();
  position_ = 0;
  insert_ = false;
  group_.clear();
  if (screen_.cursorColumn() == kPendingColumn) {
    // A prompt ended in column 80: the entry starts on the next row, on a blank of its own.
    screen_.PutGlyph(' ');
    screen_.SetCursor(screen_.cursorRow(), 1);
  }
  // Row 25 lies outside the text window, so a text that wrapped from there would go on above
  // its own start; an entry is refused there before it changes anything.
  if (screen_.cursorRow() > kTextWindowBottom) Raise(code::kIllegalFunctionCall);
  startLinear_ = (screen_.cursorRow() - 1) * kCols + (screen_.cursorColumn() - 1);
  startScrolls_ = screen_.scrollCount();
}

LineEditor::Action LineEditor::Classify(const Keystroke& k) {
  if (k.kind == Keystroke::Kind::Break) return Action::Break;
  if (k.kind == Keystroke::Kind::Discarded) return Action::Silent;
  for (const KeyAction& c : kKeyActions)
    if (c.key == k) return c.action;
  if (k.kind == Keystroke::Kind::Character) return Action::Text;  // 32..255 and Ctrl-A, D, O, P, Q, S, V..Z
  // Function keys do nothing, without a bell; so does a keystroke outside the table.
  if (!ext::InTable(k.code) || ext::IsFunctionKey(k.code)) return Action::Silent;
  return Action::Bell;  // Up, Down, PgUp, Alt keys and the rest of the table
}

// The insert-mode rule, then the key's own action.
void LineEditor::Act(Action action) {
  if (action == Action::Right && position_ == text_.size() && text_.size() >= kMaxLength) {
    // The blank it would add cannot fit: a refusal, which leaves insert mode as it is too.
    screen_.Beep();
    return;
  }
  if (EndsInsertMode(action)) insert_ = false;
  Perform(action);
}

// Movement and erasing keys end insert mode before they act.
bool LineEditor::EndsInsertMode(Action action) {
  switch (action) {
    case Action::Left:
    case Action::Right:
    case Action::Home:
    case Action::End:
    case Action::WordLeft:
    case Action::WordRight:
    case Action::DeleteToEnd:
    case Action::EraseLine:
    case Action::LeaveInsert: return true;
    default: return false;
  }
}

void LineEditor::Perform(Action action) {
  const std::size_t length = text_.size();
  switch (action) {
    case Action::Backspace:
      if (position_ > 0) Erase(position_ - 1, 1);
      else if (length > 0) Erase(0, 1);  // the character under the cursor
      break;
    case Action::Delete:
      if (position_ < length) Erase(position_, 1);
      break;
    case Action::Tab: PlacePiece(std::string(8 - position_ % 8, ' ')); break;
    case Action::Left:
      if (position_ > 0) MoveTo(position_ - 1);
      break;
    case Action::Right:
      if (position_ < length) MoveTo(position_ + 1);
      else group_.push_back(' ');  // placed like typed text, with its limit and bell
      break;
    case Action::Home: MoveTo(0); break;
    case Action::End: MoveTo(length); break;
    case Action::WordLeft: MoveTo(WordStartBefore(text_, position_)); break;
    case Action::WordRight: MoveTo(NextWordStart(text_, position_)); break;
    case Action::DeleteToEnd:
      if (position_ < length) Erase(position_, length - position_);
      break;
    case Action::EraseLine: Erase(0, length); break;
    case Action::SwitchInsert: insert_ = !insert_; break;
    case Action::FunctionKeyLine: screen_.SetFunctionKeyLine(!screen_.functionKeyLine()); break;
    case Action::Bell: screen_.Beep(); break;
    case Action::LeaveInsert:
    case Action::Silent:
    case Action::Text:
    case Action::Enter:
    case Action::Break: break;
  }
}

void LineEditor::PlaceGroup() {
  if (group_.empty()) return;
  const std::string piece = std::exchange(group_, {});
  PlacePiece(piece);
}

bool LineEditor::PlacePiece(std::string_view piece) {
  const std::size_t length = text_.size();
  const std::size_t newLength = insert_ ? length + piece.size() : std::max(length, position_ + piece.size());
  if (newLength > kMaxLength) {
    screen_.Beep();
    return false;
  }
  if (insert_) text_.insert(position_, piece);
  else text_.replace(position_, std::min(piece.size(), length - position_), piece);
  ShowFrom(position_, length);
  position_ += piece.size();
  PlaceCursor();
  return true;
}

// Removes count bytes at from; the position lands on from.
void LineEditor::Erase(std::size_t from, std::size_t count) {
  const std::size_t oldLength = text_.size();
  text_.erase(from, count);
  ShowFrom(from, oldLength);
  position_ = from;
  PlaceCursor();
}

void LineEditor::MoveTo(std::size_t position) {
  position_ = position;
  PlaceCursor();
}

LineEditor::CellPos LineEditor::CellOf(std::size_t index) const {
  const long long scrolled = static_cast<long long>(screen_.scrollCount() - startScrolls_);
  const long long linear = startLinear_ - scrolled * kCols + static_cast<long long>(index);
  // Every entry starts on rows 1 to 24 (Begin), where at most 255 bytes can neither push the
  // start off the top nor run below row 24: the cell is on the screen, or at most the first
  // cell of row 25 just before the write that scrolls the text there.
  return {static_cast<int>(linear / kCols + 1), static_cast<int>(linear % kCols + 1)};
}

// Writes the text from `from` to its end, then blanks over what a shorter text lost.
void LineEditor::ShowFrom(std::size_t from, std::size_t oldLength) {
  const std::size_t end = std::max(text_.size(), oldLength);
  if (from >= end) return;
  if (from == 0) {
    const CellPos start = CellOf(0);
    screen_.SetCursor(start.row, start.column);
  } else {
    // Behind the previous byte, possibly the pending column, so the screen wraps and scrolls.
    const CellPos previous = CellOf(from - 1);
    screen_.SetCursor(previous.row, previous.column + 1);
  }
  for (std::size_t i = from; i < end; ++i)
    screen_.PutGlyph(i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : std::uint8_t{' '});
}

void LineEditor::PlaceCursor() {
  if (position_ > 0 && CellOf(position_).column == 1) {
    // The cursor would stand at the pending column: writing the cell moves it onto the next
    // row, scrolling the window when that row is below row 24.
    const CellPos previous = CellOf(position_ - 1);
    screen_.SetCursor(previous.row, kPendingColumn);
    screen_.PutGlyph(position_ < text_.size() ? static_cast<std::uint8_t>(text_[position_]) : std::uint8_t{' '});
  }
  const CellPos at = CellOf(position_);
  screen_.SetCursor(at.row, at.column);
}

void LineEditor::RewriteRest() {
  const int row = screen_.cursorRow();
  const int column = screen_.cursorColumn();
  ShowFrom(position_, text_.size());
  screen_.SetCursor(row, column);
}

void LineEditor::SetShape(bool waiting) {
  if (!waiting) screen_.SetCursorShape(CursorShape::Hidden);
  else screen_.SetCursorShape(insert_ ? CursorShape::HalfBlock : CursorShape::Underline);
}

}  // namespace quorvale
