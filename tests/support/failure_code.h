// How an operation ended, for tests that want a number rather than the exception: the error
// code it fails with (0 when it succeeds), and the exit status of the end of a run it must
// bring about.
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

// The exit status; a test failure and -1 when the operation returns instead.
template <typename Operation>
int ExitStatusOf(Operation&& operation) {
  try {
    std::forward<Operation>(operation)();
  } catch (const RunEnded& end) {
    return end.exitStatus;
  }
  ADD_FAILURE() << "the run did not end";
  return -1;
}

}  // namespace quorvale::testing
