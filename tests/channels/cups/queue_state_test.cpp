/*
 * Checks how a queue's state and reasons become an errno-style result for the listing, and how
 * state and job count tell whether another job prints first. The first test walks a table of
 * states and reasons; the second keeps to a few direct calls. Both hand over plain values, so no
 * print server is needed.
 */
#include "channels/cups/queue_state.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvale {
namespace {

// The IPP printer-state values, not the job states, which start at 3 as well.
constexpr int kIdle = 3, kProcessing = 4, kStopped = 5;

TEST(QueueState, OnlyAStoppedQueueStopsTheListingAndItsErrorsTellPaperFromFaults) {
  struct Case {
    const char* what = "";
    QueueState queue;
    // 0 lets the listing go on. A negative errno stops it: -ENOSPC when paper is what the queue
    // lacks, -EIO for other stops.
    int result = 0;
  };
  // The same reason counts differently by state: media-empty-error gives 0 while idle or printing
  // and -ENOSPC once stopped. The suffix matters too, as media-empty-warning on a stopped queue
  // gives -EIO, and so does the whole name, as media-empty-soon-error shows. The place in the list
  // does not: the paper reason is found before or after "paused".
  const Case cases[] = {
      {"idle", {kIdle, {"none"}}, 0},
      {"printing", {kProcessing, {}}, 0},
      {"stopped by the operator", {kStopped, {"paused"}}, -EIO},
      {"stopped with no reason given", {kStopped, {}}, -EIO},
      {"stopped out of paper", {kStopped, {"media-empty-error", "paused"}}, -ENOSPC},
      {"stopped for paper of another kind", {kStopped, {"paused", "media-needed"}}, -ENOSPC},
      {"stopped with the door open", {kStopped, {"door-open-error"}}, -EIO},
      {"stopped, one tray of several empty", {kStopped, {"paused", "media-empty-warning"}}, -EIO},
      // Started again by the operator: the server still holds the reason the printer gave.
      {"idle after the paper was put in", {kIdle, {"media-empty-error"}}, 0},
      {"printing after the paper was put in",
       {kProcessing, {"media-empty-error", "cups-waiting-for-job-completed"}},
       0},
      {"idle with a stale reason without suffix", {kIdle, {"offline"}}, 0},
      // What a printer reports while it goes on printing.
      {"printing, one tray empty", {kProcessing, {"media-empty-warning"}}, 0},
      {"printing, one tray empty, reported", {kProcessing, {"media-empty-report", "media-needed-report"}}, 0},
      {"printing, printer off-line for now", {kProcessing, {"offline-report"}}, 0},
      {"idle, cover open", {kIdle, {"cover-open-warning"}}, 0},
      {"toner low", {kProcessing, {"toner-low-warning", "marker-supply-low-report"}}, 0},
      {"a missing filter", {kIdle, {"cups-missing-filter-warning"}}, 0},
      {"a name that only begins like one", {kStopped, {"media-empty-soon-error"}}, -EIO},
  };
  for (const Case& c : cases) EXPECT_EQ(QueueStateErrno(c.queue), c.result) << c.what;
}

TEST(QueueState, AJobWaitsItsTurnOnlyBehindAnotherJobThatTheQueueIsPrinting) {
  // The third value counts the jobs in the queue with ours among them, so it takes 2 and a
  // printing queue for another job to be ahead.
  EXPECT_TRUE(PrintsAnotherJobFirst({kProcessing, {"none"}, 2}));
  EXPECT_FALSE(PrintsAnotherJobFirst({kProcessing, {"none"}, 1})) << "the one it prints is ours";
  EXPECT_FALSE(PrintsAnotherJobFirst({kIdle, {"none"}, 2})) << "ours is next";
  EXPECT_FALSE(PrintsAnotherJobFirst({kStopped, {"paused"}, 2}));
}

}  // namespace
}  // namespace quorvale
