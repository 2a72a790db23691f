/*
 * Drives a program inside a detached tmux server and turns what the pane shows into data a test
 * can compare. Session calls go through Tmux, which builds an argument list and hands it to
 * RunArgv to spawn and reap the process. Screens come back as text from Capture; ParseCapture
 * splits text taken with escapes into coloured cells, and CellsToFixtureText prints those as a
 * fixture. Waiting is done by polling, since each query is a separate short-lived tmux process.
 * ProgramCommand and WaitForProgramStatus are a pair that passes the exit status through a file,
 * apart from the pane's own state.
 */
#include "terminal/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quorvale::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The status stays -1 if the pipe or the spawn fails, or if a signal ends the child. Both pipe
// ends are close-on-exec, so the child keeps only the copy that dup2 places on descriptor 1.
CommandOutput RunArgv(const std::vector<std::string>& argv, bool collect) {
  CommandOutput result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (collect) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> words = argv;  // posix_spawnp takes them as modifiable strings
  std::vector<char*> args;
  args.reserve(words.size() + 1);
  // These pointers reach into `words`, which must stay unchanged until the spawn has returned.
  for (std::string& a : words) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop, or end of file would never come.
  // Without collecting, the child holds no write end either, so the loop ends at once and waitpid
  // does the waiting.
  close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) result.out.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(pipeFds[0]);
  return result;
}

std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
    // added and the string reopened: it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

namespace {

// Only line ends are cut; trailing blanks may belong to the value.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The process id keeps test programs running side by side apart, the counter the sessions within
// one of them.
std::string NewSocketName() {
  static std::atomic<int> counter{0};
  return "quorvale-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

// The configuration must be complete on disk before the first tmux call, because tmux reads it
// when the server starts. The temporary stream closes at the end of its statement, which ensures
// that. `directory` has to exist already.
TmuxSession::TmuxSession(const std::string& command, const fs::path& directory, int columns, int rows)
    : socket_(NewSocketName()), config_(directory / ".tmux-test.conf") {
  // Escape reaches the program at once, the pane stays after its command, and nothing of the
  // status line takes a row from the pane.
  std::ofstream(config_) << "set -g remain-on-exit on\n"
                            "set -g status off\n"
                            "set -sg escape-time 0\n"
                            "set -g default-terminal tmux-256color\n";
  // The server this starts keeps the standard output it was given, so none is collected.
  Tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-c", directory.string(),
        command},
       false);
  // Asked for now because the destructor needs the path after the server is gone.
  socketPath_ = Trimmed(Tmux({"display-message", "-p", "#{socket_path}"}).out);
}

TmuxSession::~TmuxSession() {
  KillServer();
  std::error_code ec;
  // The error_code overload keeps a missing file from throwing out of the destructor.
  fs::remove(config_, ec);
  // The server leaves its socket behind.
  if (!socketPath_.empty()) fs::remove(socketPath_, ec);
}

CommandOutput TmuxSession::Tmux(std::vector<std::string> args, bool collect) const {
  // The server, and so every pane, runs in a UTF-8 locale whatever the tests were started in (a
  // fresh machine sets none): the screens are read as the UTF-8 terminal shows them.
  std::vector<std::string> argv = {"env", "LC_ALL=C.UTF-8", "TERM=xterm-256color", "tmux", "-L", socket_,
                                   "-f",  config_.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunArgv(argv, collect);
}

void TmuxSession::Keys(const std::vector<std::string>& names) const {
  // One tmux process per key, each waited for before the next, so the keys arrive in order.
  for (const std::string& name : names) Tmux({"send-keys", name});
}

// With -l, tmux does not look for key names: "Enter" is typed as five letters.
void TmuxSession::Literal(const std::string& text) const { Tmux({"send-keys", "-l", text}); }

void TmuxSession::Bytes(const std::string& bytes) const {
  std::vector<std::string> args = {"send-keys", "-H"};
  char hex[3];
  for (char byte : bytes) {
    // Without the cast a byte such as 0xe9 could be sign-extended to ffffffe9, and the three-byte
    // buffer would keep only "ff".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
    args.push_back(hex);
  }
  Tmux(args);
}

std::string TmuxSession::Capture(bool escapes) const {
  // -N keeps the blanks at the ends of lines, which the program paints like any other cell.
  std::vector<std::string> args = {"capture-pane", "-p", "-N"};
  if (escapes) args.push_back("-e");
  return Tmux(args).out;
}

// Empty when tmux prints nothing, which the callers that expect a number turn into -1.
std::string TmuxSession::Format(const std::string& format) const {
  return Trimmed(Tmux({"display-message", "-p", format}).out);
}

bool TmuxSession::WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Tested before the deadline, so `ready` runs at least once even with a limit of zero.
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds limit) const {
  return WaitUntil([&] { return Capture().find(text) != std::string::npos; }, limit);
}

void TmuxSession::WaitForQuiet(std::chrono::milliseconds quiet) const {
  // Captured with escapes so that a change of colour alone also counts as movement.
  std::string last = Capture(true);
  auto stableSince = std::chrono::steady_clock::now();
  // A screen that never settles ends the wait after five seconds, and the caller is not told.
  const auto end = stableSince + 5s;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(30ms);
    std::string now = Capture(true);
    if (now != last) {
      last = now;
      stableSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - stableSince >= quiet) {
      return;
    }
  }
}

bool TmuxSession::PaneDead() const { return Format("#{pane_dead}") == "1"; }

int TmuxSession::WaitForExit(std::chrono::milliseconds limit) const {
  if (!WaitUntil([&] { return PaneDead(); }, limit)) return -1;
  const std::string status = Format("#{pane_dead_status}");
  // So -1 stands both for a pane still alive at the limit and for one that died without an exit
  // status.
  return status.empty() ? -1 : std::stoi(status);
}

pid_t TmuxSession::PanePid() const {
  const std::string pid = Format("#{pane_pid}");
  return pid.empty() ? -1 : static_cast<pid_t>(std::stol(pid));
}

pid_t TmuxSession::ChildNamed(const std::string& name) const {
  const pid_t parent = PanePid();
  if (parent <= 0) return -1;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pidText = entry.path().filename().string();
    if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; it is passed over.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    // The name can itself hold blanks and parentheses, hence the first '(' and the last ')': "12
    // (a) b) S 7" gives "a) b", state S and parent 7. Linux cuts this name to 15 characters, so
    // `name` must be given in that form.
    const std::string comm = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    char state;
    long ppid;
    rest >> state >> ppid;
    if (comm == name && ppid == parent) return static_cast<pid_t>(std::stol(pidText));
  }
  return -1;
}

void TmuxSession::Resize(int columns, int rows) const {
  Tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// The result is ignored, so a test may call this before the destructor does.
void TmuxSession::KillServer() const { Tmux({"kill-server"}); }

std::string ProgramCommand(const fs::path& directory, const std::string& input, const std::string& binary) {
  // The quoted directory and the unquoted file name after it join into one shell word. `input`
  // goes in unquoted because it is shell text; with a pipe, $? is the status of the program, the
  // last command in it.
  const std::string d = ShellQuoted(directory.string());
  // The shell lingers a little after the program, so that the pane still shows what the
  // program left (tmux writes over a dead pane).
  return "stty -g >" + d + "/stty.before; " + input + " " + ShellQuoted(binary) + "; s=$?; stty -g >" + d +
         "/stty.after; echo $s >" + d + "/status.new; mv " + d + "/status.new " + d + "/status; sleep 2";
}

// Reads the file instead of waiting for the pane to die, as the shell sleeps on after the program.
// The status is moved into place by a rename, so a poll finds either no file or a whole one.
int WaitForProgramStatus(const fs::path& directory, std::chrono::milliseconds limit) {
  std::string status;
  TmuxSession::WaitUntil(
      [&] {
        std::ifstream in(directory / "status");
        return static_cast<bool>(in >> status);
      },
      limit);
  return status.empty() ? -1 : std::stoi(status);
}

namespace {

// The program's colour numbers and ANSI's differ in the order of the red and blue bits.
int FromAnsi(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

// The colours and blink in force, which SGR sequences change and each parsed cell copies.
struct Pen {
  int fg = -1;
  int bg = -1;
  bool blink = false;
};

void ApplySgr(const std::vector<int>& params, Pen& pen) {
  // A bare ESC[m carries no parameters and means a full reset, like 0.
  if (params.empty()) {
    pen = Pen{};
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) pen = Pen{};
    else if (p == 5) pen.blink = true;
    else if (p == 25) pen.blink = false;
    else if (p >= 30 && p <= 37) pen.fg = FromAnsi(p - 30);
    else if (p == 39) pen.fg = -1;
    else if (p >= 40 && p <= 47) pen.bg = FromAnsi(p - 40);
    else if (p == 49) pen.bg = -1;
    else if (p >= 90 && p <= 97) pen.fg = 8 + FromAnsi(p - 90);
    else if (p >= 100 && p <= 107) pen.bg = 8 + FromAnsi(p - 100);
    else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      const int n = params[i + 2];
      // Palette entry 1 becomes 4, 9 becomes 12 and 196 becomes 296. The offset of 100 keeps
      // entries from 16 up clear of the 16 basic colours, so the fixture shows them as '?'.
      const int value = n < 8 ? FromAnsi(n) : n < 16 ? 8 + FromAnsi(n - 8) : 100 + n;
      (p == 38 ? pen.fg : pen.bg) = value;
      // Steps over the 5 and the index; otherwise the 5 in 38;5;1 would switch blink on.
      i += 2;
    }
  }
}

}  // namespace

std::vector<std::vector<TerminalCell>> ParseCapture(const std::string& capture, int columns) {
  std::vector<std::vector<TerminalCell>> rows;
  std::istringstream lines(capture);
  std::string line;
  Pen pen;  // capture-pane carries the pen over from one line to the next
  while (std::getline(lines, line)) {
    std::vector<TerminalCell> row;
    for (std::size_t i = 0; i < line.size();) {
      const unsigned char b = static_cast<unsigned char>(line[i]);
      if (b == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t j = i + 2;
        std::vector<int> params;
        int value = 0;
        // Tells an omitted parameter from a written one: ESC[;5m yields 0 and 5, while ESC[m
        // yields none.
        bool any = false;
        while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == ';')) {
          if (line[j] == ';') {
            params.push_back(any ? value : 0);
            value = 0;
            any = false;
          } else {
            value = value * 10 + (line[j] - '0');
            any = true;
          }
          ++j;
        }
        if (any) params.push_back(value);
        if (j < line.size() && line[j] == 'm') ApplySgr(params, pen);
        // Skips the final byte too, so sequences other than SGR are dropped without leaving a
        // cell.
        i = j + 1;
        continue;
      }
      // The lead byte gives the length of the UTF-8 character: 0xe2 starts one of three bytes,
      // which fills a single cell.
      std::size_t length = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
      row.push_back(TerminalCell{line.substr(i, length), pen.fg, pen.bg, pen.blink});
      i += length;
    }
    // capture-pane leaves off trailing blanks in the default colours.
    while (static_cast<int>(row.size()) < columns) row.push_back(TerminalCell{" ", -1, -1, false});
    rows.push_back(std::move(row));
  }
  return rows;
}

// Cells outside the capture count as default blanks, so each section has exactly `rows` lines of
// `columns` cells, whatever size was captured.
std::string CellsToFixtureText(const std::vector<std::vector<TerminalCell>>& cells, int rows, int columns) {
  auto cellAt = [&](int r, int c) -> TerminalCell {
    const auto row = static_cast<std::size_t>(r), column = static_cast<std::size_t>(c);
    if (row < cells.size() && column < cells[row].size()) return cells[row][column];
    return TerminalCell{" ", -1, -1, false};
  };
  std::string out = "text\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) out += cellAt(r, c).glyph;
    out += '\n';
  }
  out += "foreground\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int fg = cellAt(r, c).fg;
      out += fg >= 0 && fg < 16 ? "0123456789abcdef"[fg] : '?';
    }
    out += '\n';
  }
  out += "background\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const TerminalCell cell = cellAt(r, c);
      // Blink shifts the digit to a letter: background 3 prints as '3', or as 'D' when blinking.
      // Bright backgrounds, 8 and up, print as '?' like the default.
      out += cell.bg >= 0 && cell.bg < 8 ? static_cast<char>((cell.blink ? 'A' : '0') + cell.bg) : '?';
    }
    out += '\n';
  }
  return out;
}

// `command` is built into the shell, hence sh; a shell that cannot be run gives -1 and so counts
// as no tmux.
bool TmuxAvailable() { return RunArgv({"sh", "-c", "command -v tmux"}).status == 0; }

}  // namespace quorvale::testing
