// The pieces every menu screen is built from: menu bar, rule, backdrop, title, pull-downs.
// Each adds its steps: a fixed text placed with Locate and written with PutLine, after the
// colour it is shown in.
#pragma once
#include "app/steps.h"

namespace quorvale {

enum class MenuBarItem { EnterYourInfo, Echos, Exit };
enum class FirstItem { Begin, Exit };
enum class EchosItem { View, Print, Output };

void DrawMenuBar(Steps& steps, MenuBarItem highlighted);
void DrawRule(Steps& steps);
void DrawBackdrop(Steps& steps, int firstRow, int lastRow);
void DrawTitle(Steps& steps);
void DrawFirstPullDownFrame(Steps& steps);
void DrawFirstPullDownItems(Steps& steps, FirstItem highlighted);
void DrawEchosPullDownFrame(Steps& steps);
void DrawEchosPullDownItems(Steps& steps, EchosItem highlighted);

}  // namespace quorvale
