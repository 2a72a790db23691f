#include "soak/soak_guards.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVALE_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVALE_SOAK_ASAN 1
#endif
#ifdef QUORVALE_SOAK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace quorvale::testing {

namespace {

// Kept ready in a fixed buffer, since it is written from a signal handler.
char gReplayLine[256] = "";

// Once: a sanitizer's report calls it, and then its abort brings the signal handler here too.
void WriteReplayLine() {
  if (!gReplayLine[0]) return;
  [[maybe_unused]] auto n = write(STDERR_FILENO, gReplayLine, std::strlen(gReplayLine));
  gReplayLine[0] = 0;
}

constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction gOldActions[kFatalSignals.size()];

void OnFatalSignal(int signal) {
  WriteReplayLine();
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    if (kFatalSignals[i] == signal) sigaction(signal, &gOldActions[i], nullptr);
  // A fault happens again when the instruction repeats, now under the old handler (a
  // sanitizer's, say); an abort is raised again.
  if (signal == SIGABRT) raise(signal);
}

}  // namespace

CrashReport::CrashReport() {
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) sigaction(kFatalSignals[i], &action, &gOldActions[i]);
#ifdef QUORVALE_SOAK_ASAN
  __sanitizer_set_death_callback(WriteReplayLine);
#endif
}

CrashReport::~CrashReport() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) sigaction(kFatalSignals[i], &gOldActions[i], nullptr);
#ifdef QUORVALE_SOAK_ASAN
  __sanitizer_set_death_callback(nullptr);
#endif
  gReplayLine[0] = 0;
}

void CrashReport::Enter(std::uint64_t soakSeed, long run) {
  std::snprintf(gReplayLine, sizeof gReplayLine,
                "\nsoak: died in run %ld; replay it with QUORVALE_SOAK_SEED=%llu QUORVALE_SOAK_RUN=%ld\n", run,
                static_cast<unsigned long long>(soakSeed), run);
}

Watchdog::Watchdog() : thread_([this] { Watch(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Watchdog::Watch() {
  std::unique_lock lock(mutex_);
  long seen = -1;
  auto since = std::chrono::steady_clock::now();
  while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return done_; })) {
    const long now = run_.load();
    if (now != seen) {
      seen = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since > kLongestRun) {
      std::fprintf(stderr, "\nsoak: run %ld has gone on for over %lld s\n", now,
                   static_cast<long long>(kLongestRun.count()));
      std::abort();
    }
  }
}

}  // namespace quorvale::testing
