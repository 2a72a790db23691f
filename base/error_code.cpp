/*
 * Looks up the text for an error code by a linear search; the views refer to string literals, so
 * they stay valid for the whole run.
 */
#include "base/error_code.h"

#include <array>
#include <utility>

namespace quorvale {

std::string_view ErrorMessage(ErrorCode code) {
  // The size is fixed at 18: a further entry needs a larger count to compile.
  static constexpr std::array<std::pair<ErrorCode, std::string_view>, 18> kMessages{{
      {5, "Illegal function call"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  }};
  for (const auto& [c, text] : kMessages)
    if (c == code) return text;
  // An unknown code gives an empty view.
  return {};
}

}  // namespace quorvale
