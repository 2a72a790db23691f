#include "channels/cups/queue_state.h"

#include <cerrno>
#include <string_view>

namespace quorvale {

namespace {

constexpr int kProcessing = 4;
constexpr int kStopped = 5;

enum class Severity { Error, Warning, Report };

struct Reason {
  std::string_view condition;
  Severity severity;
};

Reason Split(std::string_view keyword) {
  constexpr std::pair<std::string_view, Severity> kSuffixes[] = {
      {"-error", Severity::Error}, {"-warning", Severity::Warning}, {"-report", Severity::Report}};
  for (auto [suffix, severity] : kSuffixes)
    if (keyword.size() > suffix.size() && keyword.ends_with(suffix))
      return {keyword.substr(0, keyword.size() - suffix.size()), severity};
  return {keyword, Severity::Error};  // a reason without a suffix counts as an error
}

bool WantsPaper(std::string_view condition) { return condition == "media-empty" || condition == "media-needed"; }

}  // namespace

// Only a stopped queue stops the listing, and its reasons say why: paper if one of its errors
// asks for paper, a fault otherwise. A queue that is not stopped prints, whatever it reports:
// a "-warning" or "-report" is what a printer says while it goes on printing (one empty tray
// of several), and the print server keeps an "-error" reason after the operator has started
// the queue again, until the printer clears it, so only the state says that it was put right.
int QueueStateErrno(const QueueState& queue) {
  if (queue.state != kStopped) return 0;
  for (const std::string& keyword : queue.reasons) {
    const Reason reason = Split(keyword);
    if (reason.severity == Severity::Error && WantsPaper(reason.condition)) return -ENOSPC;
  }
  return -EIO;
}

bool PrintsAnotherJobFirst(const QueueState& queue) { return queue.state == kProcessing && queue.jobs > 1; }

}  // namespace quorvale
