// The pieces every menu screen is built from: menu bar, rule, backdrop, title, pull-downs.
// Each piece is a fixed text placed with Locate and written with PutLine.
#pragma once
#include "console/console.h"

namespace quorvale {

enum class MenuBarItem { EnterYourInfo, Echos, Exit };
enum class FirstItem { Begin, Exit };
enum class EchosItem { View, Print, Output };

void DrawMenuBar(Console& console, MenuBarItem highlighted);
void DrawRule(Console& console);
void DrawBackdrop(Console& console, int firstRow, int lastRow);
void DrawTitle(Console& console);
void DrawFirstPullDownFrame(Console& console);
void DrawFirstPullDownItems(Console& console, FirstItem highlighted);
void DrawEchosPullDownFrame(Console& console);
void DrawEchosPullDownItems(Console& console, EchosItem highlighted);

// Code page 437 box and shade bytes.
namespace glyph {
inline constexpr char kLightShade = '\xB0';   // ░
inline constexpr char kMediumShade = '\xB1';  // ▒
inline constexpr char kVertical = '\xB3';     // │
inline constexpr char kTopRight = '\xB8';     // ╕
inline constexpr char kBottomRight = '\xBE';  // ╛
inline constexpr char kDouble = '\xCD';       // ═
inline constexpr char kBottomLeft = '\xD4';   // ╘
inline constexpr char kTopLeft = '\xD5';      // ╒
}  // namespace glyph

}  // namespace quorvale
