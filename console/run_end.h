// Thrown by EndRun to leave the program from wherever it stands; the entry catches it and
// returns its exit status, so destructors run and tests can run the program in-process.
#pragma once

namespace quorvale {

struct RunEnded {
  int exitStatus = 0;
};

}  // namespace quorvale
