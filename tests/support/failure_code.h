// The error code an operation fails with, or 0 when it succeeds: for tests that want the code
// rather than the exception.
#pragma once
#include <utility>

#include "base/error_code.h"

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

}  // namespace quorvale::testing
