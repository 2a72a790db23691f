// The numbered failures of the console, the file channel and the printer, and the one way
// they travel: a failing operation throws Failure, which the error trap receives.
#pragma once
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

// The message the untrapped error report shows; empty for a code outside the table.
std::string_view ErrorMessage(ErrorCode code);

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
