#include "console/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#if defined(__linux__) && __has_include(<linux/kd.h>)
#include <linux/kd.h>
#endif

namespace quorvale {

namespace {

// Hide the cursor, no autowrap (the renderer places every cell itself and a write in the
// last column must not scroll), Alt as an Esc prefix, and the keypad's own key codes.
constexpr std::string_view kStartModes = "\x1b[?25l\x1b[?7l\x1b[?1036h";
constexpr std::string_view kKeypadOn = "\x1b=";
// Back to what a shell expects: plain colours, a visible cursor of the usual shape.
constexpr std::string_view kRestoreModes = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1036l";
constexpr std::string_view kKeypadOff = "\x1b>";

// Signals that end the run; the terminal is put back first. The fatal ones after them are
// best effort: they pass on to whatever handled them before.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kTakenSignals[] = {SIGINT,  SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGTERM, SIGHUP,
                                 SIGQUIT, SIGSEGV,  SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
constexpr int kTakenCount = sizeof kTakenSignals / sizeof kTakenSignals[0];

// Everything the signal handlers touch. Only one terminal is open at a time, so one copy.
struct SignalShared {
  int in = -1;
  int out = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  bool rawMode = false;     // the saved termios is to come back at the end
  bool screenModes = false; // the start modes went out and the restore modes are due
  termios saved{};
  termios raw{};
  char start[32] = {};
  std::size_t startLength = 0;
  char restore[48] = {};
  std::size_t restoreLength = 0;
  struct sigaction previous[kTakenCount] = {};
  bool taken[kTakenCount] = {};
};
SignalShared g_shared;
volatile std::sig_atomic_t g_open = 0;     // a terminal is open and not yet restored
volatile std::sig_atomic_t g_modesOn = 0;  // raw and start modes are in force (not while stopped)
volatile std::sig_atomic_t g_resumed = 0;  // continued after a stop: modes to set again
std::atomic<bool> g_breakRequest{false};
std::atomic<bool> g_repaintRequest{false};
std::atomic<bool> g_sizeChanged{true};  // the size is asked of the terminal again
static_assert(std::atomic<bool>::is_always_lock_free);

// Async-signal-safe: a bounded wait when the terminal does not take the bytes.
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

void Wake() {
  if (g_shared.wakeWrite < 0) return;
  const char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(g_shared.wakeWrite, &byte, 1);  // a full pipe already wakes
}

// Async-signal-safe: the terminal as it was found.
void LeaveModes(bool writeOutput) {
  if (!g_modesOn) return;
  g_modesOn = 0;
  if (g_shared.screenModes && writeOutput) WriteFully(g_shared.out, g_shared.restore, g_shared.restoreLength, 1000);
  if (g_shared.rawMode) ::tcsetattr(g_shared.in, TCSANOW, &g_shared.saved);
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

// Holds the asynchronous signals off while the shared state changes.
class SignalBlock {
 public:
  SignalBlock() {
    const sigset_t set = AsyncSignals();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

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
  action.sa_flags = SA_SIGINFO | SA_RESETHAND;
  g_shared.taken[i] = ::sigaction(sig, &action, &g_shared.previous[i]) == 0;
}

void GiveBackSignals() {
  for (int i = 0; i < kTakenCount; ++i) {
    if (g_shared.taken[i]) ::sigaction(kTakenSignals[i], &g_shared.previous[i], nullptr);
    g_shared.taken[i] = false;
  }
}

termios RawFrom(termios t) {
  // As cfmakeraw, except that a line break still interrupts (it stands for Ctrl-Break) without
  // throwing away the keys typed ahead.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_iflag |= BRKINT;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_lflag |= NOFLSH;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return t;
}

bool IsLinuxConsole(int fd) {
#ifdef KDGKBTYPE
  char type = 0;
  return ::ioctl(fd, KDGKBTYPE, &type) == 0;
#else
  (void)fd;
  return false;
#endif
}

std::size_t Compose(char* out, std::size_t capacity, std::string_view a, std::string_view b) {
  if (a.size() + b.size() > capacity) return 0;
  std::memcpy(out, a.data(), a.size());
  std::memcpy(out + a.size(), b.data(), b.size());
  return a.size() + b.size();
}

void SetNonBlockingCloseOnExec(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

PosixTerminal::PosixTerminal(int inputFd, int outputFd)
    : in_(inputFd), out_(outputFd), inputIsTty_(::isatty(inputFd) == 1), outputIsTty_(::isatty(outputFd) == 1) {
  linuxConsole_ = (outputIsTty_ && IsLinuxConsole(out_)) || (inputIsTty_ && IsLinuxConsole(in_));
}

PosixTerminal::~PosixTerminal() {
  Restore();
}

bool PosixTerminal::Open() {
  if (open_) return true;
  if (g_open) return false;
  SignalBlock block;
  int wake[2];
  if (::pipe(wake) != 0) return false;
  SetNonBlockingCloseOnExec(wake[0]);
  SetNonBlockingCloseOnExec(wake[1]);
  wakeRead_ = g_shared.wakeRead = wake[0];
  wakeWrite_ = g_shared.wakeWrite = wake[1];
  g_shared.in = in_;
  g_shared.out = out_;

  bool ok = true;
  g_shared.rawMode = false;
  if (inputIsTty_) {
    if (::tcgetattr(in_, &g_shared.saved) == 0) {
      g_shared.raw = RawFrom(g_shared.saved);
      g_shared.rawMode = true;
    } else {
      ok = false;
    }
  }
  g_shared.screenModes = outputIsTty_;
  g_shared.startLength = Compose(g_shared.start, sizeof g_shared.start, kStartModes, linuxConsole_ ? "" : kKeypadOn);
  g_shared.restoreLength =
      Compose(g_shared.restore, sizeof g_shared.restore, kRestoreModes, linuxConsole_ ? "" : kKeypadOff);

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
  open_ = true;
  if (g_shared.rawMode && ::tcsetattr(in_, TCSANOW, &g_shared.raw) != 0) ok = false;
  if (g_shared.screenModes) WriteBytes(std::string_view(g_shared.start, g_shared.startLength));
  g_modesOn = 1;
  return ok;
}

void PosixTerminal::Restore() {
  if (!open_) return;
  SignalBlock block;
  LeaveModes(!outputGone_);
  g_open = 0;
  GiveBackSignals();
  g_shared.wakeWrite = -1;
  g_shared.wakeRead = -1;
  open_ = false;
  // Closed only now that no handler can write to it.
  for (int fd : {wakeRead_, wakeWrite_})
    if (fd >= 0) ::close(fd);
  wakeRead_ = wakeWrite_ = -1;
}

// Back from a stop: the shell had the terminal meanwhile. In the background the terminal is
// left alone until the job is continued in the foreground.
void PosixTerminal::ResumeIfContinued() {
  if (!open_ || !g_resumed) return;
  SignalBlock block;
  const int tty = g_shared.rawMode ? in_ : out_;
  const pid_t foreground = ::tcgetpgrp(tty);
  if (foreground != -1 && foreground != ::getpgrp()) return;
  g_resumed = 0;
  if (g_shared.rawMode) ::tcsetattr(in_, TCSANOW, &g_shared.raw);
  if (g_shared.screenModes) WriteBytes(std::string_view(g_shared.start, g_shared.startLength));
  g_modesOn = 1;
}

void PosixTerminal::WriteBytes(std::string_view bytes) {
  if (outputGone_ || bytes.empty()) return;
  if (WriteFully(out_, bytes.data(), bytes.size(), -1)) return;
  // The terminal has gone (hang-up, closed pipe) or cannot take output at all: nothing more
  // is written, and a terminal that is gone sends no more keys either.
  const int reason = errno;
  outputGone_ = true;
  if (reason == EIO || reason == EPIPE || reason == ENXIO) inputClosed_ = true;
}

void PosixTerminal::Write(std::string_view bytes) {
  ResumeIfContinued();
  WriteBytes(bytes);
}

int PosixTerminal::Read(std::uint8_t* buffer, int capacity) {
  ResumeIfContinued();
  if (inputClosed_) return kInputClosed;
  if (capacity <= 0) return 0;
  pollfd p{in_, POLLIN, 0};
  const int ready = ::poll(&p, 1, 0);
  if (ready == 0) return 0;
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) return 0;
    inputClosed_ = true;
    return kInputClosed;
  }
  if (p.revents & POLLNVAL) {
    inputClosed_ = true;
    return kInputClosed;
  }
  const ssize_t n = ::read(in_, buffer, static_cast<std::size_t>(capacity));
  if (n > 0) return static_cast<int>(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  // Ready yet nothing to read is the end: end of file, or a terminal that hung up.
  inputClosed_ = true;
  return kInputClosed;
}

bool PosixTerminal::WaitForInput(int timeoutMs) {
  ResumeIfContinued();
  // Signal events wake the wait once, through the pipe; a flag still untaken does not, or a
  // caller that only reads keys would spin on it.
  if (inputClosed_) return true;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd fds[2] = {{in_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int ready = ::poll(fds, wakeRead_ >= 0 ? 2 : 1, wait);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;  // a handler's byte shows in the next poll
      inputClosed_ = true;  // polling itself fails: waiting again would only spin
      return true;
    }
    if (ready == 0) return false;
    if (fds[1].revents) {
      char drain[64];
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    // A hang-up or an error counts as input: the next Read reports the end.
    return true;
  }
}

bool PosixTerminal::TakeBreakRequest() { return g_breakRequest.exchange(false); }
bool PosixTerminal::TakeRepaintRequest() { return g_repaintRequest.exchange(false); }

bool PosixTerminal::Size(int& columns, int& rows) const {
  winsize ws{};
  for (int fd : {out_, in_}) {
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      columns = ws.ws_col;
      rows = ws.ws_row;
      return true;
    }
  }
  return false;
}

// Asked of the terminal only when a resize (or a continue) may have changed it, not on every
// frame.
void PosixTerminal::RefreshSize() const {
  if (open_ && !g_sizeChanged.exchange(false)) return;
  int c = 80, r = 25;
  Size(c, r);
  columns_ = c;
  rows_ = r;
}

int PosixTerminal::columns() const {
  RefreshSize();
  return columns_;
}

int PosixTerminal::rows() const {
  RefreshSize();
  return rows_;
}

}  // namespace quorvale
