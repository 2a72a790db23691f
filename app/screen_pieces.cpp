#include "app/screen_pieces.h"

#include <string>

namespace quorvale {

namespace {

// A frame row: left glyph, count fill glyphs, right glyph.
std::string FrameRow(char left, char fill, int count, char right) {
  std::string row(1, left);
  row.append(static_cast<std::size_t>(count), fill);
  row += right;
  return row;
}

void PutAt(Console& console, int row, int column, std::string_view text) {
  console.Locate(row, column);
  console.PutLine(text);
}

void Item(Console& console, int row, int column, std::string_view text, bool highlighted) {
  if (highlighted) console.SetColor(1, 7);
  else console.SetColor(3, 0);
  PutAt(console, row, column, text);
}

}  // namespace

void DrawMenuBar(Console& console, MenuBarItem highlighted) {
  struct Entry {
    MenuBarItem item;
    int column;
    std::string_view text;
  };
  static constexpr Entry kEntries[] = {
      {MenuBarItem::EnterYourInfo, 5, " Enter Your Info "},
      {MenuBarItem::Echos, 35, " Echos "},
      {MenuBarItem::Exit, 58, " Exit "},
  };
  for (const Entry& e : kEntries) {
    if (e.item == highlighted) console.SetColor(1, 3);
    else console.SetColor(3, 0);
    PutAt(console, 2, e.column, e.text);
  }
}

void DrawRule(Console& console) {
  console.SetColor(1, 0);
  PutAt(console, 3, 1, RepeatChar(78, std::string(1, glyph::kDouble)));
}

void DrawBackdrop(Console& console, int firstRow, int lastRow) {
  console.SetColor(7, 0);
  console.Locate(firstRow, 1);
  const std::string shade = RepeatChar(78, std::string(1, glyph::kMediumShade));
  for (int row = firstRow; row <= lastRow; ++row) console.PutLine(shade);
}

void DrawTitle(Console& console) {
  console.SetColor(0, 7);
  PutAt(console, 12, 27, " Quorvale  Application ");
  PutAt(console, 13, 32, "  Generator  ");
  PutAt(console, 22, 16, " TALVEN Application Creator - Corin Vastelle ");
}

void DrawFirstPullDownFrame(Console& console) {
  console.SetColor(11, 0);
  PutAt(console, 3, 5, FrameRow(glyph::kTopLeft, glyph::kDouble, 9, glyph::kTopRight));
  PutAt(console, 4, 5, FrameRow(glyph::kVertical, ' ', 9, glyph::kVertical));
  PutAt(console, 5, 5, FrameRow(glyph::kVertical, ' ', 9, glyph::kVertical));
  PutAt(console, 6, 5, FrameRow(glyph::kBottomLeft, glyph::kDouble, 9, glyph::kBottomRight));
}

void DrawFirstPullDownItems(Console& console, FirstItem highlighted) {
  Item(console, 4, 6, " Begin   ", highlighted == FirstItem::Begin);
  Item(console, 5, 6, " Exit    ", highlighted == FirstItem::Exit);
}

void DrawEchosPullDownFrame(Console& console) {
  console.SetColor(11, 0);
  PutAt(console, 3, 35, FrameRow(glyph::kTopLeft, glyph::kDouble, 18, glyph::kTopRight));
  for (int row = 4; row <= 6; ++row) PutAt(console, row, 35, FrameRow(glyph::kVertical, ' ', 18, glyph::kVertical));
  PutAt(console, 7, 35, FrameRow(glyph::kBottomLeft, glyph::kDouble, 18, glyph::kBottomRight));
}

void DrawEchosPullDownItems(Console& console, EchosItem highlighted) {
  Item(console, 4, 36, " View Echo List   ", highlighted == EchosItem::View);
  Item(console, 5, 36, " Print Echo List  ", highlighted == EchosItem::Print);
  Item(console, 6, 36, " Output to File   ", highlighted == EchosItem::Output);
}

}  // namespace quorvale
