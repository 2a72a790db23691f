/*
 * Builds the step lists that the menu hands to the trap; nothing is drawn until they run. Each
 * list repaints only what its move needs, so it depends on the screen the previous state left
 * behind.
 */
#include "app/menu_screens.h"

namespace quorvale {

Steps StartScreen(Console& c) {
  Steps s(c);
  DrawMenuBar(s, MenuBarItem::EnterYourInfo);
  DrawRule(s);
  DrawBackdrop(s, 4, 23);
  DrawTitle(s);
  DrawMenuBar(s, MenuBarItem::EnterYourInfo);
  DrawFirstPullDownFrame(s);
  DrawFirstPullDownItems(s, FirstItem::Begin);
  return s;
}

Steps HighlightExitItem(Console& c) {
  Steps s(c);
  DrawFirstPullDownItems(s, FirstItem::Exit);
  s.Color(7, 0);
  return s;
}

Steps ReopenFirstPullDown(Console& c) {
  Steps s(c);
  DrawMenuBar(s, MenuBarItem::EnterYourInfo);
  DrawFirstPullDownFrame(s);
  DrawFirstPullDownItems(s, FirstItem::Begin);
  return s;
}

Steps OpenEchosPullDown(Console& c) {
  Steps s(c);
  DrawMenuBar(s, MenuBarItem::Echos);
  DrawRule(s);
  DrawBackdrop(s, 4, 7);
  DrawEchosPullDownFrame(s);
  DrawEchosPullDownItems(s, EchosItem::View);
  return s;
}

// Leaves out the menu bar, rule and backdrop that OpenEchosPullDown draws, so it fits only when
// the Echos pull-down is already open.
Steps RedrawEchosPullDown(Console& c) {
  Steps s(c);
  DrawEchosPullDownFrame(s);
  DrawEchosPullDownItems(s, EchosItem::View);
  return s;
}

Steps HighlightExitTitle(Console& c) {
  Steps s(c);
  DrawMenuBar(s, MenuBarItem::Exit);
  DrawRule(s);
  DrawBackdrop(s, 4, 9);
  return s;
}

Steps HighlightEchosItem(Console& c, EchosItem item) {
  Steps s(c);
  DrawEchosPullDownItems(s, item);
  return s;
}

}  // namespace quorvale
