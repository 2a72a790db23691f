#include "app/menu_screens.h"

namespace quorvale {

Pieces StartScreen(Console& c) {
  return {
      [&c] { DrawMenuBar(c, MenuBarItem::EnterYourInfo); },
      [&c] { DrawRule(c); },
      [&c] { DrawBackdrop(c, 4, 23); },
      [&c] { DrawTitle(c); },
      [&c] { DrawMenuBar(c, MenuBarItem::EnterYourInfo); },
      [&c] { DrawFirstPullDownFrame(c); },
      [&c] { DrawFirstPullDownItems(c, FirstItem::Begin); },
  };
}

Pieces HighlightExitItem(Console& c) {
  return {
      [&c] { DrawFirstPullDownItems(c, FirstItem::Exit); },
      [&c] { c.SetColor(7, 0); },
  };
}

Pieces ReopenFirstPullDown(Console& c) {
  return {
      [&c] { DrawMenuBar(c, MenuBarItem::EnterYourInfo); },
      [&c] { DrawFirstPullDownFrame(c); },
      [&c] { DrawFirstPullDownItems(c, FirstItem::Begin); },
  };
}

Pieces OpenEchosPullDown(Console& c) {
  return {
      [&c] { DrawMenuBar(c, MenuBarItem::Echos); },
      [&c] { DrawRule(c); },
      [&c] { DrawBackdrop(c, 4, 7); },
      [&c] { DrawEchosPullDownFrame(c); },
      [&c] { DrawEchosPullDownItems(c, EchosItem::View); },
  };
}

Pieces HighlightViewItem(Console& c) {
  return {
      [&c] { DrawEchosPullDownFrame(c); },
      [&c] { DrawEchosPullDownItems(c, EchosItem::View); },
  };
}

Pieces HighlightExitTitle(Console& c) {
  return {
      [&c] { DrawMenuBar(c, MenuBarItem::Exit); },
      [&c] { DrawRule(c); },
      [&c] { DrawBackdrop(c, 4, 9); },
  };
}

Pieces HighlightEchosItem(Console& c, EchosItem item) {
  return {[&c, item] { DrawEchosPullDownItems(c, item); }};
}

void Draw(const Pieces& pieces) {
  for (const auto& piece : pieces) piece();
}

}  // namespace quorvale
