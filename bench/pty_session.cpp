/*
 * Launches a program on a new pseudo-terminal and talks to it through the master end. The
 * constructor sets up the directory, the terminal and the child in that order, and returning early
 * leaves pid_ at -1, so ok() is false. Reading goes through ReadSome, which appends to output_;
 * the methods that wait differ in when they stop. Nothing read is dropped, so a search also finds
 * text that arrived before the call.
 */
#include "pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

namespace quorvale::bench {

PtySession::PtySession(const std::string& binary, const std::vector<std::string>& arguments) {
  // Built before the fork, so that the child only has to exec.
  std::vector<std::string> words{binary};  // execv takes them as modifiable strings
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-bench-XXXXXX").string();
  // mkdtemp fills in the X's in place, hence the writable string. dir_ stays empty on failure,
  // which tells the destructor there is nothing to remove.
  if (!mkdtemp(pattern.data())) return;
  dir_ = pattern;

  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const char* slaveName = ptsname(master_);
  if (!slaveName) return;
  const std::string slavePath = slaveName;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  // Set before the fork, so the program finds 80x25 the first time it asks.
  ioctl(master_, TIOCSWINSZ, &size);

  started_ = Clock::now();
  pid_ = fork();
  if (pid_ == 0) {
    // A new session has no controlling terminal yet, which TIOCSCTTY below requires.
    setsid();
    int slave = open(slavePath.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    // A master left open in the child would keep the terminal from hanging up when the parent
    // closes its end.
    close(master_);
    if (chdir(dir_.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execv(binary.c_str(), argv.data());
    // _exit, not exit: the child must not run exit handlers or flush stdio buffers copied from the
    // parent.
    _exit(127);
  }
}

PtySession::~PtySession() {
  // The check matters: kill with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool PtySession::ReadSome(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  // A timeout also returns true: false is kept for a closed terminal, so callers watch the clock
  // or the size of output_.
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // the program has gone and the terminal with it
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool PtySession::ReadUntil(std::string_view text, std::chrono::milliseconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (output_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    if (!ReadSome(static_cast<int>(left))) return output_.find(text) != std::string::npos;
  }
  return true;
}

void PtySession::ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (Clock::now() < end) {
    std::size_t before = output_.size();
    if (!ReadSome(static_cast<int>(quiet.count()))) return;
    // No growth means a whole quiet interval passed without output.
    if (output_.size() == before) return;
  }
}

bool PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void PtySession::Drain(std::chrono::milliseconds duration) {
  const Clock::time_point end = Clock::now() + duration;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || !ReadSome(static_cast<int>(left))) return;
  }
}

double PtySession::CpuSeconds() const {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool PtySession::Running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  // With pid_ at -1 the destructor skips its kill and ok() turns false.
  pid_ = -1;  // reaped: never signal that number again
  return false;
}

}  // namespace quorvale::bench
