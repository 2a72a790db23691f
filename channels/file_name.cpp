#include "channels/file_name.h"

#include <algorithm>
#include <string_view>

#include "base/error_code.h"

namespace quorvale {

namespace {

// The characters a file name may not hold, besides the control characters.
constexpr std::string_view kRefusedCharacters = "\"+,:;<=>[]|*?";

bool IsRefused(unsigned char c) {
  return c < 32 || kRefusedCharacters.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string BuildFilePath(std::string_view name) {
  std::string path;
  path.reserve(name.size());
  int dotsInLastPart = 0;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (IsRefused(c)) Raise(code::kBadFileName);
    if (IsPathSeparator(ch)) {
      path.push_back('/');
      dotsInLastPart = 0;
      continue;
    }
    if (c == '.') ++dotsInLastPart;
    // Only a to z fold: the bytes above 127 are code page 437 letters and stay as typed.
    path.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : ch);
  }
  if (dotsInLastPart > 1) Raise(code::kBadFileName);
  return path;
}

bool NamesAnotherDirectory(std::string_view name) { return std::ranges::any_of(name, IsPathSeparator); }

}  // namespace quorvale
