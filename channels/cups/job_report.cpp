#include "channels/cups/job_report.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorvale {

namespace {

enum JobStateValue {
  kPending = 3,
  kHeld = 4,
  kProcessing = 5,
  kJobStopped = 6,
  kCanceled = 7,
  kAborted = 8,
  kCompleted = 9
};

bool Has(const std::vector<std::string>& keywords, std::string_view keyword) {
  return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

// Reasons that say the job did not print: its document could not be read or converted, a
// filter or the printer failed it, or the printer refused it.
bool SaysFailed(const std::vector<std::string>& reasons) {
  constexpr std::array<std::string_view, 10> kFailures = {
      "aborted-by-system",      "job-completed-with-errors",   "document-format-error",   "document-unprintable-error",
      "document-access-error",  "unsupported-document-format", "unsupported-compression", "compression-error",
      "job-canceled-at-device", "job-data-insufficient"};
  return std::any_of(kFailures.begin(), kFailures.end(), [&](std::string_view f) { return Has(reasons, f); });
}

// Held on purpose: until a time or for ever, by the queue's default or the user's choice. A
// job that the server holds after the printer failed it (the error policy retry-job) is held
// with no time of its own ("no-hold") and the reason "resources-are-not-ready".
bool HeldOnPurpose(const JobReport& job) {
  return Has(job.reasons, "job-hold-until-specified") || (!job.holdUntil.empty() && job.holdUntil != "no-hold");
}

}  // namespace

JobOutlook JudgeJob(const JobReport& job, int firstProcessingSince) {
  if (job.state == kAborted || SaysFailed(job.reasons)) return JobOutlook::kFailed;
  switch (job.state) {
    case kCompleted:
    case kCanceled: return JobOutlook::kServers;
    case kHeld:
      if (Has(job.reasons, "job-incoming")) return JobOutlook::kFollow;  // its end not yet taken in
      return HeldOnPurpose(job) ? JobOutlook::kServers : JobOutlook::kRetrying;
    case kProcessing:
      // A network printer that has the whole document: the server only waits for it to finish.
      if (Has(job.printerReasons, "cups-waiting-for-job-completed")) return JobOutlook::kServers;
      // Begun again (the error policy retry-current-job runs a failing printer over and over).
      if (firstProcessingSince != 0 && job.processingSince > firstProcessingSince) return JobOutlook::kRetrying;
      return JobOutlook::kFollow;
    default: return JobOutlook::kWaiting;  // pending, or stopped with its queue
  }
}

}  // namespace quorvale
