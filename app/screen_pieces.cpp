#include "app/screen_pieces.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/glyphs.h"

namespace quorvale {

namespace {

void Item(Steps& s, int row, int column, std::string_view text, bool highlighted) {
  if (highlighted) s.Color(1, 7);
  else s.Color(3, 0);
  s.Put(row, column, std::string(text));
}

// A pull-down hangs from the rule: its frame's top on row 3, its items on the rows below, one
// column inside the frame, in the order of their enum.
struct PullDown {
  int left = 0;
  int inner = 0;
  std::array<std::string_view, 3> items{};
  std::size_t count = 0;
};
constexpr int kPullDownTop = 3;
constexpr PullDown kFirstPullDown{5, 9, {" Begin   ", " Exit    "}, 2};
constexpr PullDown kEchosPullDown{35, 18, {" View Echo List   ", " Print Echo List  ", " Output to File   "}, 3};

void DrawPullDownFrame(Steps& s, const PullDown& p) {
  s.Color(11, 0);
  s.Frame(kPullDownTop, kPullDownTop + static_cast<int>(p.count) + 1, p.left, p.inner);
}

void DrawPullDownItems(Steps& s, const PullDown& p, std::size_t highlighted) {
  for (std::size_t i = 0; i < p.count; ++i)
    Item(s, kPullDownTop + 1 + static_cast<int>(i), p.left + 1, p.items[i], i == highlighted);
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

void DrawFirstPullDownFrame(Steps& s) { DrawPullDownFrame(s, kFirstPullDown); }

void DrawFirstPullDownItems(Steps& s, FirstItem highlighted) {
  DrawPullDownItems(s, kFirstPullDown, static_cast<std::size_t>(highlighted));
}

void DrawEchosPullDownFrame(Steps& s) { DrawPullDownFrame(s, kEchosPullDown); }

void DrawEchosPullDownItems(Steps& s, EchosItem highlighted) {
  DrawPullDownItems(s, kEchosPullDown, static_cast<std::size_t>(highlighted));
}

}  // namespace quorvale
