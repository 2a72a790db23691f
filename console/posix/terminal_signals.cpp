#include "console/posix/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace quorvale {

namespace {

// Signals whose default action ends the process and that a program may catch: the terminal
// is put back first, then the signal ends the run with its own status. The real-time signals
// join them when they are taken (their numbers are known only at run time). SIGPIPE is not
// among them: a closed pipe is an error code of write(), never the end.
constexpr int kEndingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The fatal ones are best effort: they pass on to whatever handled them before.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalSlots = 65;  // signal numbers index the tables below

// Everything the handlers touch. Only one terminal holds the signals at a time, so one copy.
struct SignalShared {
  TerminalModes modes;
  int wakeWrite = -1;
  struct sigaction previous[kSignalSlots] = {};
  bool taken[kSignalSlots] = {};
};
SignalShared g_shared;
volatile std::sig_atomic_t g_open = 0;     // a terminal holds the signals
volatile std::sig_atomic_t g_modesOn = 0;  // raw and start modes are in force (not while stopped)
volatile std::sig_atomic_t g_resumed = 0;  // continued after a stop: modes to set again
std::atomic<bool> g_breakRequest{false};
std::atomic<bool> g_repaintRequest{false};
std::atomic<bool> g_sizeChanged{true};  // the size is asked of the terminal again
std::atomic<void (*)()> g_endingWork{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);

// The frame going out, for a handler that has to cut into it. While inWrite is set a write()
// is under way or its count not yet counted in: a stop or an end waits for it (the write does
// not block) and runs from WriteFrame as soon as it returns.
std::atomic<bool> g_inWrite{false};
std::atomic<int> g_deferred{0};
std::atomic<const char*> g_frameData{nullptr};
std::atomic<std::size_t> g_frameSize{0};
std::atomic<std::size_t> g_frameSent{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free);

void Wake() {
  if (g_shared.wakeWrite < 0) return;
  const char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(g_shared.wakeWrite, &byte, 1);  // a full pipe already wakes
}

bool Valid(int sig) { return sig > 0 && sig < kSignalSlots; }

std::int64_t NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The terminal as it was found, output first. A frame cut inside a character gets that
// character's last bytes before the end sequence, so that no half character swallows or
// spoils its first escape.
void PutBack(bool writeOutput) {
  const TerminalModes& m = g_shared.modes;
  if (m.screenModes && writeOutput) {
    const std::int64_t deadline = NowMs() + kEndWriteMs;
    int fd = m.screen;
    int blockingFlags = -1;
    if (fd < 0) {
      // The shell's own descriptor: non-blocking only for as long as the end writes.
      fd = m.out;
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0)
        blockingFlags = flags;
    }
    const char* frame = g_frameData.load();
    const std::size_t size = g_frameSize.load();
    std::size_t sent = g_frameSent.load();
    std::size_t rest = 0;
    while (frame != nullptr && sent + rest < size && rest < 3 && IsContinuationByte(frame[sent + rest])) ++rest;
    if (rest > 0 && WriteFully(fd, frame + sent, rest, deadline)) g_frameSent.store(sent + rest);
    WriteFully(fd, m.restore.data(), m.restore.size(), deadline);
    if (blockingFlags >= 0) ::fcntl(fd, F_SETFL, blockingFlags);
  }
  if (m.rawMode) ::tcsetattr(m.in, TCSANOW, &m.saved);
}

void EndNow(int sig) {
  LeaveModes(true);
  if (void (*work)() = g_endingWork.load()) work();
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::raise(sig);  // from a handler: delivered with the default action as the handler returns
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// A stop from outside (the keyboard's own suspend key arrives as a byte): put the terminal
// back for the shell, stop, and set everything up again once continued.
void StopNow() {
  LeaveModes(true);
  ::raise(SIGSTOP);
  g_resumed = 1;
  g_sizeChanged = true;
  g_repaintRequest = true;
  Wake();
}

// A stop or an end that came while a frame's write was under way.
void RunDeferred() {
  const int sig = g_deferred.exchange(0);
  if (sig == 0) return;
  if (sig == SIGTSTP) {
    StopNow();
  } else {
    EndNow(sig);
  }
}

void OnBreak(int) {
  const int saved = errno;
  g_breakRequest = true;
  Wake();
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  g_sizeChanged = true;
  g_repaintRequest = true;
  Wake();
  errno = saved;
}

void OnEnd(int sig) {
  if (g_inWrite.load()) {
    g_deferred.store(sig);
    return;
  }
  EndNow(sig);
}

void OnFatal(int sig, siginfo_t* info, void*) {
  LeaveModes(true);
  if (Valid(sig)) ::sigaction(sig, &g_shared.previous[sig], nullptr);
  // A fault recurs when the instruction runs again; a sent signal has to be sent again.
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

void OnStop(int) {
  const int saved = errno;
  if (g_inWrite.load()) {
    if (g_deferred.load() == 0) g_deferred.store(SIGTSTP);
  } else {
    StopNow();
  }
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  if (g_open) {
    g_resumed = 1;
    g_sizeChanged = true;  // the window may have changed while the program was stopped
    g_repaintRequest = true;
    Wake();
  }
  errno = saved;
}

template <typename Each>
void ForEachEndingSignal(Each each) {
  for (int sig : kEndingSignals) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && Valid(sig); ++sig) each(sig);
}

sigset_t AsyncSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&set, sig);
  ForEachEndingSignal([&set](int sig) { sigaddset(&set, sig); });
  return set;
}

void Take(int sig, void (*handler)(int), bool keepIgnored) {
  if (!Valid(sig)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // One call takes the signal and learns what it had. The signals are blocked while they are
  // taken, so none can reach the new handler before a signal ignored when the program started
  // (nohup, a background job) is put back to being ignored, which also drops it if pending.
  g_shared.taken[sig] = ::sigaction(sig, &action, &g_shared.previous[sig]) == 0;
  if (g_shared.taken[sig] && keepIgnored && g_shared.previous[sig].sa_handler == SIG_IGN) {
    ::sigaction(sig, &g_shared.previous[sig], nullptr);
    g_shared.taken[sig] = false;
  }
}

void TakeFatal(int sig) {
  if (!Valid(sig)) return;
  struct sigaction action {};
  action.sa_sigaction = OnFatal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_SIGINFO | SA_RESETHAND);
  g_shared.taken[sig] = ::sigaction(sig, &action, &g_shared.previous[sig]) == 0;
}

}  // namespace

bool WriteFully(int fd, const char* data, std::size_t size, std::int64_t deadlineMs) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int waitMs = -1;
      if (deadlineMs != kNoDeadline) {
        const std::int64_t left = deadlineMs - NowMs();
        if (left <= 0) return false;
        waitMs = static_cast<int>(left);
      }
      // A terminal that has gone is told by the next write's error.
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, waitMs);
      if (ready > 0 && (p.revents & POLLNVAL) != 0) errno = EBADF;
      else if (ready >= 0 || errno == EINTR) continue;
    }
    return false;
  }
  return true;
}

bool WriteFrame(const char* data, std::size_t size) {
  const int fd = g_shared.modes.screen;
  g_inWrite.store(true);
  g_frameData.store(data);
  g_frameSize.store(size);
  g_frameSent.store(0);
  g_inWrite.store(false);
  RunDeferred();
  int failure = 0;
  for (;;) {
    g_inWrite.store(true);
    const std::size_t sent = g_frameSent.load();
    if (sent >= size) break;
    const ssize_t n = ::write(fd, data + sent, size - sent);
    const int err = errno;
    if (n > 0) g_frameSent.store(sent + static_cast<std::size_t>(n));
    g_inWrite.store(false);
    RunDeferred();
    if (n > 0 || (n < 0 && err == EINTR)) continue;
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
      // The terminal is not taking output now: wait for it. A stop or an end that comes
      // meanwhile runs in its handler, with the count above up to date.
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, -1);
      if (ready > 0 && (p.revents & POLLNVAL) == 0) continue;
      if (ready < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      failure = ready < 0 ? errno : EBADF;
    } else {
      failure = n == 0 ? EIO : err;
    }
    g_inWrite.store(true);
    break;
  }
  g_frameData.store(nullptr);
  g_frameSize.store(0);
  g_frameSent.store(0);
  g_inWrite.store(false);
  RunDeferred();
  errno = failure;
  return failure == 0;
}

SignalBlock::SignalBlock() {
  const sigset_t set = AsyncSignals();
  ::sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalBlock::~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

bool TakeSignals(const TerminalModes& modes, int wakeWrite) {
  if (g_open) return false;
  g_shared.modes = modes;
  g_shared.wakeWrite = wakeWrite;
  g_breakRequest = false;
  g_repaintRequest = false;
  g_sizeChanged = true;
  g_resumed = 0;
  g_deferred = 0;
  Take(SIGINT, OnBreak, true);
  Take(SIGWINCH, OnResize, false);
  ForEachEndingSignal([](int sig) { Take(sig, OnEnd, true); });
  Take(SIGTSTP, OnStop, true);
  Take(SIGCONT, OnContinue, false);
  Take(SIGPIPE, SIG_IGN, false);
  for (int sig : kFatalSignals) TakeFatal(sig);
  g_open = 1;
  return true;
}

void ModesEntered() {
  g_resumed = 0;
  g_modesOn = 1;
}

void ChangeRestore(std::string_view restore) { g_shared.modes.restore = restore; }

void LeaveModes(bool writeOutput) {
  if (!g_modesOn) return;
  g_modesOn = 0;
  PutBack(writeOutput);
}

void SetEndingWork(void (*work)()) { g_endingWork = work; }

void GiveBackSignals(bool writeOutput) {
  LeaveModes(writeOutput);
  g_open = 0;
  for (int sig = 0; sig < kSignalSlots; ++sig) {
    if (g_shared.taken[sig]) ::sigaction(sig, &g_shared.previous[sig], nullptr);
    g_shared.taken[sig] = false;
  }
  g_shared.wakeWrite = -1;
}

bool TakeBreakRequest() { return g_breakRequest.exchange(false); }
bool TakeRepaintRequest() { return g_repaintRequest.exchange(false); }
bool TakeSizeChange() { return g_sizeChanged.exchange(false); }
bool ResumePending() { return g_resumed != 0; }
bool SignalsTaken() { return g_open != 0; }

}  // namespace quorvale
