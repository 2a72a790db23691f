// How an operation ended, for tests that want a number rather than the exception: the error
// code it fails with (0 when it succeeds), and the end of a run it must bring about.
#pragma once
#include <gtest/gtest.h>

#include <utility>

#include "base/error_code.h"
#include "console/run_end.h"

namespace quorvale::testing {

template <typename Operation>
ErrorCode CodeOf(Operation&& operation) {
  try {
    std::forward<Operation>(operation)();
    return 0;
  } catch (const Failure& f) {
    return f.code();
  }
}

// The end of the run that the operation asks for; a test failure, and an end with status -1,
// when the operation returns instead.
template <typename Operation>
EndOfRun EndOf(Operation&& operation) {
  try {
    std::forward<Operation>(operation)();
  } catch (const EndOfRun& end) {
    return end;
  }
  ADD_FAILURE() << "the run did not end";
  return EndOfRun{.onError = false, .exitStatus = -1};
}

template <typename Operation>
int ExitStatusOf(Operation&& operation) {
  return EndOf(std::forward<Operation>(operation)).exitStatus;
}

}  // namespace quorvale::testing
