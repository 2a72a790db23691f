// Guards around the soak's runs for the faults a check cannot report: a process that dies
// says which run it was in and how to replay it, and a run that never ends is stopped.
//
// Covered: fatal signals, and the reports of the address sanitizer. The undefined-behaviour
// checker of a sanitizer build ends the process on its own; QUORVALE_SOAK_LIST=1 then shows
// the last run that ended, and the one after it is the culprit.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace quorvale::testing {

// While it lives, a fatal signal or a sanitizer's report first prints the replay line of the
// run last entered; then the process dies as it would have.
class CrashReport {
 public:
  CrashReport();
  ~CrashReport();
  CrashReport(const CrashReport&) = delete;
  CrashReport& operator=(const CrashReport&) = delete;

  void Enter(std::uint64_t soakSeed, long run);
};

// Aborts the process (so the crash report speaks) when one run goes on far longer than any
// run takes: the program is then busy without ever asking for input.
class Watchdog {
 public:
  static constexpr std::chrono::seconds kLongestRun{60};

  Watchdog();
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Enter(long run) { run_.store(run); }

 private:
  void Watch();

  std::atomic<long> run_{-1};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;  // last: it starts watching the members above
};

}  // namespace quorvale::testing
