#include "app/menu_screens.h"

#include "app/screen_pieces.h"
#include "console/palette.h"

namespace quorvale {

Steps StartScreen(Console& c, MenuState to) {
  Steps s(c);
  DrawMenuBar(s, MenuBarItem::EnterYourInfo);
  DrawRule(s);
  DrawBackdrop(s, 4, 23);
  DrawTitle(s);
  DrawMenuBar(s, MenuBarItem::EnterYourInfo);
  DrawPullDownFrame(s, to);
  DrawPullDownItems(s, to);
  return s;
}

Steps HighlightItemSettingGrey(Console& c, MenuState to) {
  Steps s(c);
  DrawPullDownItems(s, to);
  // Left set for whatever draws next: the farewell, on Enter here, clears the screen in it, as it
  // does after the move onto the Exit title, whose backdrop leaves the same colour.
  s.Color(palette::kLightGrey, palette::kBlack);
  return s;
}

Steps HighlightItem(Console& c, MenuState to) {
  Steps s(c);
  DrawPullDownItems(s, to);
  return s;
}

Steps ReopenPullDown(Console& c, MenuState to) {
  Steps s(c);
  DrawMenuBar(s, MenuBarOf(to));
  DrawPullDownFrame(s, to);
  DrawPullDownItems(s, to);
  return s;
}

Steps OpenEchosPullDown(Console& c, MenuState to) {
  Steps s(c);
  DrawMenuBar(s, MenuBarItem::Echos);
  DrawRule(s);
  DrawBackdrop(s, 4, 7);
  DrawPullDownFrame(s, to);
  DrawPullDownItems(s, to);
  return s;
}

Steps RedrawPullDown(Console& c, MenuState to) {
  Steps s(c);
  DrawPullDownFrame(s, to);
  DrawPullDownItems(s, to);
  return s;
}

Steps HighlightExitTitle(Console& c, MenuState /*to*/) {
  Steps s(c);
  DrawMenuBar(s, MenuBarItem::Exit);
  DrawRule(s);
  DrawBackdrop(s, 4, 9);
  return s;
}

}  // namespace quorvale
