/*
 * Runs JudgeJob over a table of job reports and compares the outlook it returns with the one
 * expected. A report holds the job's state, its reasons, its hold setting, the printer's reasons
 * and the time processing began; beside it goes the processing start noted at an earlier look. The
 * rows share no state, so each can be read, moved or added on its own.
 */
#include "channels/cups/job_report.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// These are the IPP job-state values. Printer states use the same small numbers with other
// meanings: 5 is processing for a job but stopped for a printer.
constexpr int kPending = 3, kHeld = 4, kProcessing = 5, kStopped = 6, kCanceled = 7, kAborted = 8, kCompleted = 9;

// The reports are those the print server gives in each case.
TEST(JobReport, AJobIsFollowedOnlyWhileAFailureCanComeOfItOrItWaits) {
  struct Case {
    const char* what = "";
    JobReport job;
    // 0 means no start has been noted yet. A report that says 102 is then followed as a first
    // printing, while 100 noted against 102 means the job began again and is being retried.
    int firstProcessingSince = 0;
    JobOutlook outlook = JobOutlook::kFollow;
  };
  // The state alone does not decide. kCompleted gives kServers, or kFailed once
  // job-completed-with-errors is among the reasons; kHeld gives kServers, kRetrying or kFollow,
  // depending on the hold setting and on job-incoming.
  const Case cases[] = {
      {"printed", {kCompleted, {"processing-to-stop-point"}, "no-hold", {}, 100}, 100, JobOutlook::kServers},
      {"cancelled by someone", {kCanceled, {"job-canceled-by-user"}, "no-hold", {}, 0}, 0, JobOutlook::kServers},
      {"given up", {kAborted, {"aborted-by-system"}, "no-hold", {}, 100}, 100, JobOutlook::kFailed},
      {"a filter failed it",
       {kProcessing, {"job-printing", "document-format-error"}, "no-hold", {}, 100},
       100,
       JobOutlook::kFailed},
      {"completed with errors",
       {kCompleted, {"job-completed-with-errors"}, "no-hold", {}, 100},
       100,
       JobOutlook::kFailed},
      // Held on purpose: the queue's default, or lp -H.
      {"held until released", {kHeld, {"job-hold-until-specified"}, "indefinite", {}, 0}, 0, JobOutlook::kServers},
      {"held until the night", {kHeld, {"none"}, "night", {}, 0}, 0, JobOutlook::kServers},
      // Held by the server after the printer failed it (retry-job).
      {"held for a retry", {kHeld, {"resources-are-not-ready"}, "no-hold", {}, 100}, 100, JobOutlook::kRetrying},
      {"held, no time", {kHeld, {"none"}, "", {}, 0}, 0, JobOutlook::kRetrying},
      {"its document not yet taken in", {kHeld, {"job-incoming"}, "no-hold", {}, 0}, 0, JobOutlook::kFollow},
      // Printing.
      {"filters at it", {kProcessing, {"job-printing"}, "no-hold", {"none"}, 100}, 100, JobOutlook::kFollow},
      {"the network printer has it",
       {kProcessing, {"job-printing"}, "no-hold", {"cups-waiting-for-job-completed"}, 100},
       100,
       JobOutlook::kServers},
      {"begun again since first seen (retry-current-job)",
       {kProcessing, {"job-printing"}, "no-hold", {"none"}, 102},
       100,
       JobOutlook::kRetrying},
      {"first seen printing", {kProcessing, {"job-printing"}, "no-hold", {}, 102}, 0, JobOutlook::kFollow},
      // Waiting: the queue says on whom.
      {"pending, nothing said", {kPending, {"none"}, "no-hold", {}, 0}, 0, JobOutlook::kWaiting},
      {"pending on a stopped printer",
       {kPending, {"printer-stopped"}, "no-hold", {"media-empty-error"}, 100},
       100,
       JobOutlook::kWaiting},
      {"stopped with its queue", {kStopped, {"printer-stopped"}, "no-hold", {}, 100}, 100, JobOutlook::kWaiting},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeJob(c.job, c.firstProcessingSince), c.outlook) << c.what;
}

}  // namespace
}  // namespace quorvale
