#include "channels/queue_state.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace quorvale {

namespace {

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

// Conditions in which the printer cannot print at all; others (toner low, a missing filter)
// leave it printing.
bool StopsPrinting(std::string_view condition) {
  constexpr std::array<std::string_view, 8> kFaults = {"offline",        "paused",     "other",     "door-open",
                                                       "interlock-open", "cover-open", "media-jam", "shutdown"};
  for (std::string_view fault : kFaults)
    if (condition == fault) return true;
  return false;
}

}  // namespace

// A stopped queue is stopped for its reasons: paper if any of them asks for paper, a fault
// otherwise. A queue that is not stopped prints, whatever "-error" reasons it still holds:
// the print server keeps such a reason after the operator has started the queue again, until
// the printer clears it, so only the state says that the operator has put it right. Warnings
// and reports are what a printer says while it prints, and count on any queue.
int QueueStateErrno(const QueueState& queue) {
  const bool stopped = queue.state == kStopped;
  bool paper = false;
  bool fault = stopped;
  for (const std::string& keyword : queue.reasons) {
    const Reason reason = Split(keyword);
    if (!stopped && reason.severity == Severity::Error) continue;
    paper = paper || WantsPaper(reason.condition);
    fault = fault || StopsPrinting(reason.condition);
  }
  if (paper) return -ENOSPC;
  if (fault) return -EIO;
  return 0;
}

}  // namespace quorvale
