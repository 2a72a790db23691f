// The code page 437 box and shade bytes the program's screens are drawn with.
#pragma once

namespace quorvale::glyph {

inline constexpr char kLightShade = '\xB0';   // ░
inline constexpr char kMediumShade = '\xB1';  // ▒
inline constexpr char kVertical = '\xB3';     // │
inline constexpr char kTopRight = '\xB8';     // ╕
inline constexpr char kBottomRight = '\xBE';  // ╛
inline constexpr char kDouble = '\xCD';       // ═
inline constexpr char kBottomLeft = '\xD4';   // ╘
inline constexpr char kTopLeft = '\xD5';      // ╒

}  // namespace quorvale::glyph
