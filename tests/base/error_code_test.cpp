// The codes by the numbers the operator reads in the README and the manual page: each name the
// program raises stands for the number documented for it.
#include "base/error_code.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(ErrorCode, EachNamedCodeIsTheDocumentedNumber) {
  const std::pair<ErrorCode, int> table[] = {
      {code::kIllegalFunctionCall, 5}, {code::kDeviceTimeout, 24},       {code::kDeviceFault, 25},
      {code::kOutOfPaper, 27},         {code::kBadFileNameOrNumber, 52}, {code::kFileNotFound, 53},
      {code::kFileAlreadyOpen, 55},    {code::kDeviceIoError, 57},       {code::kDiskFull, 61},
      {code::kInputPastEnd, 62},       {code::kBadFileName, 64},         {code::kTooManyFiles, 67},
      {code::kDeviceUnavailable, 68},  {code::kPermissionDenied, 70},    {code::kDiskNotReady, 71},
      {code::kDiskMediaError, 72},     {code::kPathFileAccessError, 75}, {code::kPathNotFound, 76},
  };
  for (const auto& [named, number] : table) EXPECT_EQ(named, number);
}

}  // namespace
}  // namespace quorvale
