/*
 * Turns the builder calls into Step records and later carries them out. The builders only append,
 * so the order of the calls is the order on the screen. Running a step switches on its kind and
 * replays the stored numbers and text on the console, which must therefore outlive the list, as
 * must any text a step refers to.
 */
#include "app/steps.h"

#include <utility>

#include "app/glyphs.h"

namespace quorvale {

namespace {
// Enough for the largest screen drawn at once, so that building a list allocates once.
constexpr std::size_t kUsualSteps = 64;
}  // namespace

void Step::operator()() const {
  Console& c = *console_;
  switch (kind_) {
    case Kind::Clear: c.ClearScreen(); return;
    case Kind::Color: c.SetColor(row_, column_); return;
    case Kind::Locate: c.Locate(row_, column_); return;
    case Kind::Line: c.PutLine(text_); return;
    // Both calls share one step, so a failing Locate also skips the text instead of leaving it at
    // the old cursor position.
    case Kind::PlacedLine:
      c.Locate(row_, column_);
      c.PutLine(text_);
      return;
    case Kind::FrameRow: {
      // The row is put together only when it runs: an inner width of 9 gives 11 characters,
      // written in a single PutLine.
      std::string text(1, edges_[0]);
      text.append(static_cast<std::size_t>(inner_), edges_[1]);
      text += edges_[2];
      c.Locate(row_, column_);
      c.PutLine(text);
      return;
    }
    case Kind::Other: other_(); return;
  }
}

Steps::Steps(Console& console) : console_(console) { steps_.reserve(kUsualSteps); }

void Steps::Add(std::function<void()> step) { steps_.emplace_back(console_, std::move(step)); }

void Steps::Clear() { steps_.emplace_back(console_, Step::Kind::Clear); }

void Steps::Color(int foreground, int background) {
  // This reference is good only until the next step is added, which may reallocate the vector.
  Step& s = steps_.emplace_back(console_, Step::Kind::Color);
  s.row_ = foreground;
  s.column_ = background;
}

void Steps::Locate(int row, int column) {
  Step& s = steps_.emplace_back(console_, Step::Kind::Locate);
  s.row_ = row;
  s.column_ = column;
}

void Steps::AddLine(std::string_view text) { steps_.emplace_back(console_, Step::Kind::Line).text_ = text; }

void Steps::AddPut(int row, int column, std::string_view text) {
  Step& s = steps_.emplace_back(console_, Step::Kind::PlacedLine);
  s.row_ = row;
  s.column_ = column;
  s.text_ = text;
}

void Steps::Frame(int top, int bottom, int left, int inner) {
  const auto row = [&](int at, char first, char fill, char last) {
    Step& s = steps_.emplace_back(console_, Step::Kind::FrameRow);
    s.row_ = at;
    s.column_ = left;
    s.inner_ = inner;
    s.edges_[0] = first;
    s.edges_[1] = fill;
    s.edges_[2] = last;
  };
  row(top, glyph::kTopLeft, glyph::kDouble, glyph::kTopRight);
  // Top 3 and bottom 6 give four steps: the top edge, blank rows 4 and 5, and the bottom edge.
  for (int r = top + 1; r < bottom; ++r) row(r, glyph::kVertical, ' ', glyph::kVertical);
  row(bottom, glyph::kBottomLeft, glyph::kDouble, glyph::kBottomRight);
}

void Steps::WaitForKey() {
  // The capture binds the console itself, not this list, so the step still works after the list is
  // moved.
  Add([&c = console_] { c.WaitKey(); });
}

// The view points into the stored string, whose list node never moves, so keeping more texts
// leaves earlier views valid.
std::string_view Steps::Keep(std::string text) { return kept_.emplace_front(std::move(text)); }

}  // namespace quorvale
