#include "console/posix/terminal_signals.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace quorvale {

namespace {

// Signals that end the run; the terminal is put back first. The fatal ones after them are
// best effort: they pass on to whatever handled them before.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kTakenSignals[] = {SIGINT,  SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGTERM, SIGHUP,
                                 SIGQUIT, SIGSEGV,  SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
constexpr int kTakenCount = sizeof kTakenSignals / sizeof kTakenSignals[0];

// Everything the handlers touch. Only one terminal holds the signals at a time, so one copy.
struct SignalShared {
  TerminalModes modes;
  int wakeWrite = -1;
  struct sigaction previous[kTakenCount] = {};
  bool taken[kTakenCount] = {};
};
SignalShared g_shared;
volatile std::sig_atomic_t g_open = 0;     // a terminal holds the signals
volatile std::sig_atomic_t g_modesOn = 0;  // raw and start modes are in force (not while stopped)
volatile std::sig_atomic_t g_resumed = 0;  // continued after a stop: modes to set again
std::atomic<bool> g_breakRequest{false};
std::atomic<bool> g_repaintRequest{false};
std::atomic<bool> g_sizeChanged{true};  // the size is asked of the terminal again
static_assert(std::atomic<bool>::is_always_lock_free);

void Wake() {
  if (g_shared.wakeWrite < 0) return;
  const char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(g_shared.wakeWrite, &byte, 1);  // a full pipe already wakes
}

int IndexOf(int sig) {
  for (int i = 0; i < kTakenCount; ++i)
    if (kTakenSignals[i] == sig) return i;
  return -1;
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
  LeaveModes(true);
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered with the default action as the handler returns
}

void OnFatal(int sig, siginfo_t* info, void*) {
  LeaveModes(true);
  const int i = IndexOf(sig);
  if (i >= 0) ::sigaction(sig, &g_shared.previous[i], nullptr);
  // A fault recurs when the instruction runs again; a sent signal has to be sent again.
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

// A stop from outside (the keyboard's own suspend key arrives as a byte): put the terminal
// back for the shell, stop, and set everything up again once continued.
void OnStop(int) {
  const int saved = errno;
  LeaveModes(true);
  ::raise(SIGSTOP);
  g_resumed = 1;
  g_sizeChanged = true;
  g_repaintRequest = true;
  Wake();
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

sigset_t AsyncSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
  return set;
}

void Take(int sig, void (*handler)(int), bool keepIgnored) {
  const int i = IndexOf(sig);
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, nullptr, &g_shared.previous[i]);
  // A signal ignored when the program started (nohup, a background job) stays ignored.
  if (keepIgnored && g_shared.previous[i].sa_handler == SIG_IGN) return;
  g_shared.taken[i] = ::sigaction(sig, &action, nullptr) == 0;
}

void TakeFatal(int sig) {
  const int i = IndexOf(sig);
  struct sigaction action {};
  action.sa_sigaction = OnFatal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_SIGINFO | SA_RESETHAND);
  g_shared.taken[i] = ::sigaction(sig, &action, &g_shared.previous[i]) == 0;
}

}  // namespace

bool WriteFully(int fd, const char* data, std::size_t size, int pollMs) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, pollMs) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
      if (errno == EINTR) continue;
    }
    return false;
  }
  return true;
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
  Take(SIGINT, OnBreak, true);
  Take(SIGWINCH, OnResize, false);
  for (int sig : kEndingSignals) Take(sig, OnEnd, true);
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

void LeaveModes(bool writeOutput) {
  if (!g_modesOn) return;
  g_modesOn = 0;
  const TerminalModes& m = g_shared.modes;
  if (m.screenModes && writeOutput) WriteFully(m.out, m.restore.data(), m.restore.size(), 1000);
  if (m.rawMode) ::tcsetattr(m.in, TCSANOW, &m.saved);
}

void GiveBackSignals(bool writeOutput) {
  LeaveModes(writeOutput);
  g_open = 0;
  for (int i = 0; i < kTakenCount; ++i) {
    if (g_shared.taken[i]) ::sigaction(kTakenSignals[i], &g_shared.previous[i], nullptr);
    g_shared.taken[i] = false;
  }
  g_shared.wakeWrite = -1;
}

bool TakeBreakRequest() { return g_breakRequest.exchange(false); }
bool TakeRepaintRequest() { return g_repaintRequest.exchange(false); }
bool TakeSizeChange() { return g_sizeChanged.exchange(false); }
bool ResumePending() { return g_resumed != 0; }
bool SignalsTaken() { return g_open != 0; }

}  // namespace quorvale
