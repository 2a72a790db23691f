/*
 * Checks how QueueStateErrno reduces a print queue's state and its list of reasons to 0 or a
 * negative errno: -ENOSPC for paper, -EIO for other faults. A stopped queue gives an error
 * whatever its reasons.
 */
#include "channels/queue_state.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvale {
namespace {

// The printer-state numbers of IPP, which CUPS uses for its queues.
constexpr int kIdle = 3, kProcessing = 4, kStopped = 5;

// While the queue is idle or printing, only reasons ending in -report or -warning count; one
// ending in -error or without a suffix is left over from an earlier stop. The rest of the name
// must match whole, so "media-empty-soon-warning" gives 0. Paper wins wherever it stands in the
// list.
TEST(QueueState, StateAndReasonsTogetherTellPaperFromFaults) {
  struct Case {
    const char* what = "";
    QueueState queue;
    int result = 0;
  };
  const Case cases[] = {
      {"idle", {kIdle, {"none"}}, 0},
      {"printing", {kProcessing, {}}, 0},
      {"stopped by the operator", {kStopped, {"paused"}}, -EIO},
      {"stopped with no reason given", {kStopped, {}}, -EIO},
      {"stopped out of paper", {kStopped, {"media-empty-error", "paused"}}, -ENOSPC},
      {"stopped for paper of another kind", {kStopped, {"paused", "media-needed"}}, -ENOSPC},
      {"stopped with the door open", {kStopped, {"door-open-error"}}, -EIO},
      // Started again by the operator: the server still holds the reason the printer gave.
      {"idle after the paper was put in", {kIdle, {"media-empty-error"}}, 0},
      {"printing after the paper was put in",
       {kProcessing, {"media-empty-error", "cups-waiting-for-job-completed"}},
       0},
      {"idle with a stale reason without suffix", {kIdle, {"offline"}}, 0},
      // What a printer reports while it prints.
      {"printing, out of paper", {kProcessing, {"media-empty-warning"}}, -ENOSPC},
      {"printing, paper wanted", {kProcessing, {"media-needed-report"}}, -ENOSPC},
      {"printing, printer off-line", {kProcessing, {"offline-report"}}, -EIO},
      {"idle, printer off-line", {kIdle, {"offline-report"}}, -EIO},
      {"printing, cover open", {kProcessing, {"cover-open-warning"}}, -EIO},
      {"paper wins over a fault", {kProcessing, {"offline-report", "media-empty-report"}}, -ENOSPC},
      {"toner low does not stop it", {kProcessing, {"toner-low-warning", "marker-supply-low-report"}}, 0},
      {"a missing filter does not stop it", {kIdle, {"cups-missing-filter-warning"}}, 0},
      {"a name that only begins like one", {kProcessing, {"media-empty-soon-warning", "offline-pending-report"}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QueueStateErrno(c.queue), c.result) << c.what;
}

}  // namespace
}  // namespace quorvale
