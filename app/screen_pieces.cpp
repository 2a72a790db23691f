/*
 * Builds the pieces of the menu screens by appending steps to a Steps list; nothing reaches the
 * console until those steps run. Each piece sets its colour ahead of its text, since the text
 * steps carry none. The pull-down functions take a menu state, find its menu bar item with
 * MenuBarOf, and combine the position in kPullDowns with the matching entries of kPullDownItems,
 * so frame and items stay aligned.
 */
#include "app/screen_pieces.h"

#include <string>
#include <string_view>

#include "app/glyphs.h"
#include "console/palette.h"

namespace quorvale {

namespace {

// A pull-down hangs from the rule: its frame's top on row 3, its items on the rows below, one
// column inside the frame, as many rows as it has items.
constexpr int kPullDownTop = 3;
struct PullDown {
  MenuBarItem under = MenuBarItem::EnterYourInfo;
  int left = 0;
  int inner = 0;
};
// Left side and interior width: 5 and 9 put the sides in columns 5 and 15, with the items starting
// in column 6.
constexpr PullDown kPullDowns[] = {
    {MenuBarItem::EnterYourInfo, 5, 9},
    {MenuBarItem::Echos, 35, 18},
};

// Null for a menu bar item with no pull-down, such as Exit; both callers then add no steps, not
// even a colour.
const PullDown* FindPullDown(MenuBarItem under) {
  for (const PullDown& p : kPullDowns)
    if (p.under == under) return &p;
  return nullptr;
}

int ItemCount(MenuBarItem under) {
  int count = 0;
  for (const PullDownItem& i : kPullDownItems) count += i.under == under ? 1 : 0;
  return count;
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
    if (e.item == highlighted) s.Color(palette::kBlue, palette::kCyan);
    else s.Color(palette::kCyan, palette::kBlack);
    s.Put(2, e.column, e.text);
  }
}

void DrawRule(Steps& s) {
  s.Color(palette::kBlue, palette::kBlack);
  // The step only refers to its text, so the repeated string must be kept with the list or it
  // would be gone when the step runs.
  s.Put(3, 1, s.Keep(RepeatChar(78, std::string_view(&glyph::kDouble, 1))));
}

void DrawBackdrop(Steps& s, int firstRow, int lastRow) {
  s.Color(palette::kLightGrey, palette::kBlack);
  s.Locate(firstRow, 1);
  const std::string_view shade = s.Keep(RepeatChar(78, std::string_view(&glyph::kMediumShade, 1)));
  // One Locate is enough, as each line end takes the cursor to column 1 of the next row.
  for (int row = firstRow; row <= lastRow; ++row) s.Line(shade);
}

void DrawTitle(Steps& s) {
  s.Color(palette::kBlack, palette::kLightGrey);
  s.Put(12, 27, " Quorvale  Application ");
  s.Put(13, 32, "  Generator  ");
  s.Put(22, 16, " TALVEN Application Creator - Corin Vastelle ");
}

void DrawPullDownFrame(Steps& s, MenuState item) {
  const MenuBarItem under = MenuBarOf(item);
  const PullDown* p = FindPullDown(under);
  if (!p) return;
  s.Color(palette::kLightCyan, palette::kBlack);
  // The extra 1 is for the bottom edge: two items would give a frame from row 3 to row 6, with the
  // items on rows 4 and 5.
  s.Frame(kPullDownTop, kPullDownTop + ItemCount(under) + 1, p->left, p->inner);
}

void DrawPullDownItems(Steps& s, MenuState highlighted) {
  const MenuBarItem under = MenuBarOf(highlighted);
  const PullDown* p = FindPullDown(under);
  if (!p) return;
  int row = kPullDownTop + 1;
  for (const PullDownItem& i : kPullDownItems) {
    if (i.under != under) continue;
    if (i.state == highlighted) s.Color(palette::kBlue, palette::kLightGrey);
    else s.Color(palette::kCyan, palette::kBlack);
    // The row advances only for items of this pull-down, so they stay contiguous wherever they are
    // in the table.
    s.Put(row++, p->left + 1, i.text);
  }
}

}  // namespace quorvale
