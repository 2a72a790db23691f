#include "channels/file_name.h"

#include "base/error_code.h"

namespace quorvale {

namespace {

bool IsRefused(unsigned char c) {
  if (c < 32) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '*':
    case '?': return true;
    default: return false;
  }
}

}  // namespace

std::string BuildFilePath(std::string_view name) {
  std::string path;
  path.reserve(name.size());
  int dotsInLastPart = 0;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (IsRefused(c)) Raise(code::kBadFileName);
    if (c == '\\' || c == '/') {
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

}  // namespace quorvale
