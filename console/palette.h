// The 16 colours of the text palette by name, as SetColor takes them: any of them as a
// foreground, the first eight as a background.
#pragma once

namespace quorvale::palette {

inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kLightGrey = 7;
inline constexpr int kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
                     kLightMagenta = 13, kYellow = 14, kBrightWhite = 15;

}  // namespace quorvale::palette
