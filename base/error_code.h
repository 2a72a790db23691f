// The numbered failures of the console, the file channel and the printer, and the one way
// they travel: a failing operation throws Failure, which the error trap receives.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace quorvale {

using ErrorCode = std::uint16_t;

namespace code {
inline constexpr ErrorCode kIllegalFunctionCall = 5;
inline constexpr ErrorCode kDeviceTimeout = 24;
inline constexpr ErrorCode kDeviceFault = 25;
inline constexpr ErrorCode kOutOfPaper = 27;
inline constexpr ErrorCode kBadFileNameOrNumber = 52;
inline constexpr ErrorCode kFileNotFound = 53;
inline constexpr ErrorCode kFileAlreadyOpen = 55;
inline constexpr ErrorCode kDeviceIoError = 57;
inline constexpr ErrorCode kDiskFull = 61;
inline constexpr ErrorCode kInputPastEnd = 62;
inline constexpr ErrorCode kBadFileName = 64;
inline constexpr ErrorCode kTooManyFiles = 67;
inline constexpr ErrorCode kDeviceUnavailable = 68;
inline constexpr ErrorCode kPermissionDenied = 70;
inline constexpr ErrorCode kDiskNotReady = 71;
inline constexpr ErrorCode kDiskMediaError = 72;
inline constexpr ErrorCode kPathFileAccessError = 75;
inline constexpr ErrorCode kPathNotFound = 76;
}  // namespace code

struct ErrorCodeMessage {
  ErrorCode code;
  std::string_view message;
};

// The message of every code above, the one table the untrapped error report reads.
inline constexpr std::array<ErrorCodeMessage, 18> kErrorCodeMessages{{
    {code::kIllegalFunctionCall, "Illegal function call"},
    {code::kDeviceTimeout, "Device timeout"},
    {code::kDeviceFault, "Device fault"},
    {code::kOutOfPaper, "Out of paper"},
    {code::kBadFileNameOrNumber, "Bad file name or number"},
    {code::kFileNotFound, "File not found"},
    {code::kFileAlreadyOpen, "File already open"},
    {code::kDeviceIoError, "Device I/O error"},
    {code::kDiskFull, "Disk full"},
    {code::kInputPastEnd, "Input past end of file"},
    {code::kBadFileName, "Bad file name"},
    {code::kTooManyFiles, "Too many files"},
    {code::kDeviceUnavailable, "Device unavailable"},
    {code::kPermissionDenied, "Permission denied"},
    {code::kDiskNotReady, "Disk not ready"},
    {code::kDiskMediaError, "Disk-media error"},
    {code::kPathFileAccessError, "Path/File access error"},
    {code::kPathNotFound, "Path not found"},
}};

// The message the untrapped error report shows; empty for a code outside the table.
constexpr std::string_view ErrorMessage(ErrorCode code) {
  for (const ErrorCodeMessage& entry : kErrorCodeMessages)
    if (entry.code == code) return entry.message;
  return {};
}

static_assert(
    [] {
      for (std::size_t i = 0; i < kErrorCodeMessages.size(); ++i)
        for (std::size_t j = i + 1; j < kErrorCodeMessages.size(); ++j)
          if (kErrorCodeMessages[i].code == kErrorCodeMessages[j].code) return false;
      return true;
    }(),
    "a code with two messages: the report would show the first");

// Carries a failing operation's code to whoever runs the action (and from there to the trap).
class Failure : public std::exception {
 public:
  explicit Failure(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }
  const char* what() const noexcept override { return "quorvale failure"; }

 private:
  ErrorCode code_;
};

[[noreturn]] inline void Raise(ErrorCode code) { throw Failure(code); }

}  // namespace quorvale
