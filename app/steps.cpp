#include "app/steps.h"

#include <utility>

#include "app/glyphs.h"

namespace quorvale {

void Steps::Add(Step step) { steps_.push_back(std::move(step)); }

void Steps::Clear() {
  Add([&c = console_] { c.ClearScreen(); });
}

void Steps::Color(int foreground, int background) {
  Add([&c = console_, foreground, background] { c.SetColor(foreground, background); });
}

void Steps::Locate(int row, int column) {
  Add([&c = console_, row, column] { c.Locate(row, column); });
}

void Steps::Line(std::string text) {
  Add([&c = console_, text = std::move(text)] { c.PutLine(text); });
}

void Steps::Put(int row, int column, std::string text) {
  Add([&c = console_, row, column, text = std::move(text)] {
    c.Locate(row, column);
    c.PutLine(text);
  });
}

void Steps::Frame(int top, int bottom, int left, int inner) {
  const auto row = [inner](char first, char fill, char last) {
    std::string text(1, first);
    text.append(static_cast<std::size_t>(inner), fill);
    text += last;
    return text;
  };
  Put(top, left, row(glyph::kTopLeft, glyph::kDouble, glyph::kTopRight));
  const std::string middle = row(glyph::kVertical, ' ', glyph::kVertical);
  for (int r = top + 1; r < bottom; ++r) Put(r, left, middle);
  Put(bottom, left, row(glyph::kBottomLeft, glyph::kDouble, glyph::kBottomRight));
}

void Steps::WaitForKey() {
  Add([&c = console_] { c.WaitKey(); });
}

}  // namespace quorvale
