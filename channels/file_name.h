// How the file channel turns a typed file name into the path it opens.
#pragma once
#include <string>
#include <string_view>

namespace quorvale {

// Folds a to z to upper case and makes "\" and "/" both separate directory parts (written "/").
// Raises 64 for a name holding a control character, a double quote, one of +,:;<=>[]| * ?, or
// more than one "." in its last part. The name must not be empty.
std::string BuildFilePath(std::string_view name);

// Whether c separates directory parts: "\" and "/" both do.
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the name holds a separator, and so names a file outside the current directory.
bool NamesAnotherDirectory(std::string_view name);

}  // namespace quorvale
