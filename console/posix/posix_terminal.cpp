#include "console/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "base/deadline.h"
#include "console/posix/linux_console.h"
#include "console/posix/terminal_signals.h"

#if defined(__linux__) && __has_include(<linux/kd.h>)
#include <linux/kd.h>
#endif

namespace quorvale {

namespace {

// Hide the cursor, no autowrap (the renderer places every cell itself and a write in the
// last column must not scroll), Alt as an Esc prefix, cursor keys in normal mode, the keypad
// in its numeric mode. In application keypad mode some terminals send the same codes for
// keypad 8 and keypad Up whatever Num Lock says, and nothing could tell them apart; an earlier
// program may have left it so. Normal cursor keys send the plain arrows as CSI, so that an SS3
// arrow can only be PuTTY's Ctrl with it, even in a terminal an earlier program left in
// application mode.
constexpr std::string_view kStartModes = "\x1b[?25l\x1b[?7l\x1b[?1036h\x1b[?1l\x1b>";
// Back to what a shell expects: a frame cut off by a signal shown at once (synchronized output
// ended), plain colours, a visible cursor of the usual shape. The shape
// is the steady block that most terminals start with (and that the terminal descriptions of
// the xterm family reset to); the shape number 0, "the terminal's own", is a blinking block to
// several of them. Normal cursor keys and the numeric keypad are what a shell expects too:
// they stay. Autowrap and Alt follow, as the terminal had them (MakeRestore).
constexpr std::string_view kRestoreModes = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[2 q";
// The Linux console's own cursor shape back to its default (it ignores the one above).
constexpr std::string_view kConsoleCursorDefault = "\x1b[?0c";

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

void SetNonBlockingCloseOnExec(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// The terminal behind fd opened once more, non-blocking: a file description of the program's
// own, so that the shell's stays blocking whatever happens to the program. -1 if it cannot be.
int OpenScreen(int fd) {
  char name[256];
  if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
  int screen;
  do screen = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  while (screen < 0 && errno == EINTR);
  return screen;
}

}  // namespace

PosixTerminal::PosixTerminal(int inputFd, int outputFd, Charset charset)
    : in_(inputFd),
      out_(outputFd),
      charset_(charset),
      inputIsTty_(::isatty(inputFd) == 1),
      outputIsTty_(::isatty(outputFd) == 1) {
  linuxConsole_ = (outputIsTty_ && IsLinuxConsole(out_)) || (inputIsTty_ && IsLinuxConsole(in_));
  AskSize();
}

PosixTerminal::~PosixTerminal() { Restore(); }

bool PosixTerminal::Open() {
  if (open_) return true;
  if (SignalsTaken()) return false;
  SignalBlock block;
  int wake[2];
  if (::pipe(wake) != 0) return false;
  SetNonBlockingCloseOnExec(wake[0]);
  SetNonBlockingCloseOnExec(wake[1]);
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];

  bool ok = true;
  modes_ = TerminalModes{};
  modes_.in = in_;
  modes_.out = out_;
  if (inputIsTty_) {
    if (::tcgetattr(in_, &modes_.saved) == 0) {
      modes_.raw = RawFrom(modes_.saved);
      modes_.rawMode = true;
    } else {
      ok = false;
    }
  }
  modes_.screenModes = outputIsTty_;
  if (outputIsTty_) modes_.screen = OpenScreen(out_);
  start_ = std::string(kStartModes);
  // The Linux console knows neither question and shows the second one's last letter.
  reports_ = ModeReports{};
  if (inputIsTty_ && outputIsTty_ && !linuxConsole_) reports_.Asked();
  restore_.reserve(64);  // never moves again: the handlers point into it
  MakeRestore();
  modes_.restore = restore_;
  TakeSignals(modes_, wakeWrite_);
  TakeSizeChange();  // from here on a resize is noted; the size as it is now
  AskSize();

  open_ = true;
  if (modes_.rawMode && ::tcsetattr(in_, TCSANOW, &modes_.raw) != 0) ok = false;
  if (modes_.screenModes) WriteBytes((reports_.awaited() ? std::string(ModeReports::kQuestions) : "") + start_);
  ModesEntered();
  return ok;
}

// What the end sends: kRestoreModes, and the modes the terminal reported as they were.
// Autowrap is on where it cannot be known (as a shell has it); Alt stays as the start left it.
void PosixTerminal::MakeRestore() {
  restore_ = kRestoreModes;
  restore_ += reports_.autowrap() == ModeReports::Found::Reset ? "\x1b[?7l" : "\x1b[?7h";
  restore_ += "\x1b>";
  if (reports_.altSendsEsc() == ModeReports::Found::Reset) restore_ += "\x1b[?1036l";
  if (charset_ != Charset::Utf8) restore_ += "\x1b(B";  // the text set, should the last frame have drawn lines
  if (linuxConsole_) restore_ += kConsoleCursorDefault;
}

void PosixTerminal::TakeAnswers(std::uint8_t* buffer, int& count) {
  if (!reports_.awaited()) return;
  count = reports_.TakeAnswers(buffer, count);
  SignalBlock block;
  MakeRestore();
  modes_.restore = restore_;
  ChangeRestore(restore_);
}

// A run that ends before the terminal has answered: the answers are waited for a moment, so
// that the end knows what to put back and they do not reach the shell as typed text. What else
// comes meanwhile was typed after the end.
void PosixTerminal::AwaitAnswers() {
  const Deadline deadline = Deadline::In(std::chrono::milliseconds(kAnswerWaitMs));
  std::uint8_t buffer[256];
  while (reports_.awaited() && !inputClosed_) {
    pollfd p{in_, POLLIN, 0};
    if (::poll(&p, 1, deadline.MillisecondsLeft()) <= 0) return;
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n <= 0) return;
    int count = static_cast<int>(n);
    TakeAnswers(buffer, count);
  }
}

void PosixTerminal::Restore() {
  if (!open_) return;
  if (reports_.awaited() && !outputGone_) AwaitAnswers();
  SignalBlock block;
  GiveBackSignals(!outputGone_);
  open_ = false;
  // Closed only now that no handler can write to them.
  for (int fd : {wakeRead_, wakeWrite_, modes_.screen})
    if (fd >= 0) ::close(fd);
  wakeRead_ = wakeWrite_ = modes_.screen = -1;
}

// Back from a stop: the shell had the terminal meanwhile. In the background the terminal is
// left alone until the job is continued in the foreground.
void PosixTerminal::ResumeIfContinued() {
  if (!open_ || !ResumePending()) return;
  SignalBlock block;
  const int tty = modes_.rawMode ? in_ : out_;
  const pid_t foreground = ::tcgetpgrp(tty);
  if (foreground != -1 && foreground != ::getpgrp()) return;
  if (modes_.rawMode) ::tcsetattr(in_, TCSANOW, &modes_.raw);
  if (modes_.screenModes) WriteBytes(start_);
  ModesEntered();
}

void PosixTerminal::WriteBytes(std::string_view bytes) {
  if (outputGone_ || bytes.empty()) return;
  const bool written = open_ && modes_.screen >= 0 ? WriteFrame(bytes.data(), bytes.size())
                                                   : WriteFully(out_, bytes.data(), bytes.size(), kNoDeadline);
  if (written) return;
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
  if (n > 0) {
    // Asked at once, while the keys just read are most likely still held.
    if (linuxConsole_) heldAtLastRead_ = ConsoleModifiersHeld(in_);
    int count = static_cast<int>(n);
    TakeAnswers(buffer, count);
    return count;
  }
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
  const Deadline deadline = Deadline::In(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
  for (;;) {
    const int wait = timeoutMs < 0 ? -1 : deadline.MillisecondsLeft();
    pollfd fds[2] = {{in_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int ready = ::poll(fds, wakeRead_ >= 0 ? 2 : 1, wait);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;  // a handler's byte shows in the next poll
      inputClosed_ = true;                              // polling itself fails: waiting again would only spin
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

bool PosixTerminal::TakeBreakRequest() { return quorvale::TakeBreakRequest(); }
bool PosixTerminal::TakeRepaintRequest() {
  if (TakeSizeChange()) AskSize();
  return quorvale::TakeRepaintRequest();
}

// Asked of the terminal at the start and after a resize (or a continue), which every frame
// learns of through the repaint request before it looks at the size; not on every frame.
void PosixTerminal::AskSize() {
  winsize ws{};
  for (int fd : {out_, in_}) {
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      columns_ = ws.ws_col;
      rows_ = ws.ws_row;
      return;
    }
  }
  columns_ = 80;
  rows_ = 25;
}

}  // namespace quorvale
