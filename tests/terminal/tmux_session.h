// The built program in a real terminal: a detached tmux session on a private socket, its own
// server and configuration, so that nothing of the user's tmux is touched or used.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorvale::testing {

struct CommandOutput {
  int status = -1;  // the exit status, -1 when it did not exit normally
  std::string out;
};

// Runs argv directly (no shell) and collects its standard output, or sends it to /dev/null.
CommandOutput RunArgv(const std::vector<std::string>& argv, bool collect = true);

// Single quotes for sh.
std::string ShellQuoted(const std::string& text);

class TmuxSession {
 public:
  // Starts the shell command line `command` in `directory`, in a pane of columns x rows. The
  // pane stays after the command ends, so that its exit status can be read.
  TmuxSession(const std::string& command, const std::filesystem::path& directory, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux with this session's socket and the given arguments.
  CommandOutput Tmux(std::vector<std::string> args, bool collect = true) const;

  // Key names as send-keys takes them ("Right", "Enter", "C-c", "F3"), each sent on its own.
  void Keys(const std::vector<std::string>& names) const;
  // Text sent literally.
  void Literal(const std::string& text) const;
  // Raw bytes, as a terminal would send them.
  void Bytes(const std::string& bytes) const;

  // The pane's text, one line a row; with escapes, the SGR sequences of its colours too.
  std::string Capture(bool escapes = false) const;
  // A tmux format of the pane, for example "#{cursor_flag}".
  std::string Format(const std::string& format) const;

  // Polls until `ready` holds or the time passes; returns whether it held.
  static bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Waits until the pane shows `text` somewhere.
  bool WaitForText(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // Waits until the pane's screen stops changing for `quiet`.
  void WaitForQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150)) const;

  bool PaneDead() const;
  // Waits for the command to end and returns its exit status (-1 when it did not end).
  int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

  pid_t PanePid() const;
  // The process named `name` that the pane's shell started, or -1.
  pid_t ChildNamed(const std::string& name) const;

  void Resize(int columns, int rows) const;
  void KillServer() const;

 private:
  std::string socket_;
  std::string socketPath_;
  std::filesystem::path config_;
};

// A shell command line that runs the program (the built one unless `binary` names another,
// such as an installed one) in the current directory, recording the terminal's settings
// before and after it (stty.before, stty.after) and its exit status (status) in `directory`.
// `input` is put before the program, for example "printf ... |".
std::string ProgramCommand(const std::filesystem::path& directory, const std::string& input = "",
                           const std::string& binary = QUORVALE_BINARY);
// Waits for the program that ProgramCommand started to end; its exit status, or -1.
int WaitForProgramStatus(const std::filesystem::path& directory,
                         std::chrono::milliseconds limit = std::chrono::seconds(5));

// One cell as the terminal shows it.
struct TerminalCell {
  std::string glyph;  // UTF-8
  int fg = -1;        // in the program's colour numbers; -1 is the terminal's default colour
  int bg = -1;
  bool blink = false;
};

// Parses `capture-pane -e -p` output into rows of cells.
std::vector<std::vector<TerminalCell>> ParseCapture(const std::string& capture, int columns = 80);

// The cells in the form of the screen fixtures (text, foreground, background; '?' for a
// default colour), so that the terminal can be compared with the model's fixtures.
std::string CellsToFixtureText(const std::vector<std::vector<TerminalCell>>& cells, int rows = 25, int columns = 80);

// Whether tmux can be used here; tests skip themselves where it cannot.
bool TmuxAvailable();

// The first statement of a real-terminal test.
#define REQUIRE_TMUX() \
  if (!::quorvale::testing::TmuxAvailable()) GTEST_SKIP() << "skipped: tmux not installed"

}  // namespace quorvale::testing
