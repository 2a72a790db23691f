#include "app/screen_pieces.h"

#include <string>
#include <string_view>

namespace quorvale {

namespace {

void Item(Steps& s, int row, int column, std::string_view text, bool highlighted) {
  if (highlighted) s.Color(1, 7);
  else s.Color(3, 0);
  s.Put(row, column, std::string(text));
}

}  // namespace

void DrawMenuBar(Steps& s, MenuBarItem highlighted) {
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
    if (e.item == highlighted) s.Color(1, 3);
    else s.Color(3, 0);
    s.Put(2, e.column, std::string(e.text));
  }
}

void DrawRule(Steps& s) {
  s.Color(1, 0);
  s.Put(3, 1, RepeatChar(78, std::string(1, glyph::kDouble)));
}

void DrawBackdrop(Steps& s, int firstRow, int lastRow) {
  s.Color(7, 0);
  s.Locate(firstRow, 1);
  const std::string shade = RepeatChar(78, std::string(1, glyph::kMediumShade));
  for (int row = firstRow; row <= lastRow; ++row) s.Line(shade);
}

void DrawTitle(Steps& s) {
  s.Color(0, 7);
  s.Put(12, 27, " Quorvale  Application ");
  s.Put(13, 32, "  Generator  ");
  s.Put(22, 16, " TALVEN Application Creator - Corin Vastelle ");
}

void DrawFirstPullDownFrame(Steps& s) {
  s.Color(11, 0);
  s.Frame(3, 6, 5, 9);
}

void DrawFirstPullDownItems(Steps& s, FirstItem highlighted) {
  Item(s, 4, 6, " Begin   ", highlighted == FirstItem::Begin);
  Item(s, 5, 6, " Exit    ", highlighted == FirstItem::Exit);
}

void DrawEchosPullDownFrame(Steps& s) {
  s.Color(11, 0);
  s.Frame(3, 7, 35, 18);
}

void DrawEchosPullDownItems(Steps& s, EchosItem highlighted) {
  Item(s, 4, 36, " View Echo List   ", highlighted == EchosItem::View);
  Item(s, 5, 36, " Print Echo List  ", highlighted == EchosItem::Print);
  Item(s, 6, 36, " Output to File   ", highlighted == EchosItem::Output);
}

}  // namespace quorvale
