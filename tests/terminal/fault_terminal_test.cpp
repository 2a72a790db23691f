// Faults of the terminal and of the process, in a real terminal: the terminal going away under
// the program, ending and stopping signals sent from outside, a window smaller than the screen,
// and Ctrl-C in a field. Each ends with the terminal as the program found it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal/terminal_test_support.h"

namespace quorvale::testing {
namespace {

using namespace std::chrono_literals;

// The state letter of /proc/<pid>/stat; '\0' once the process is gone.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return '\0';
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '\0' : line[close + 2];
}

// Gone, or a zombie that nobody has reaped yet: either way it runs no more.
bool Ended(pid_t pid) {
  const char state = ProcessState(pid);
  return state == '\0' || state == 'Z' || state == 'X';
}

// The settings of the pane's terminal as `stty` prints them, read from outside the pane.
std::string PaneStty(const TmuxSession& tmux, const std::string& option = "-g") {
  return RunArgv({"sh", "-c", "stty " + option + " < " + ShellQuoted(tmux.Format("#{pane_tty}"))}).out;
}

// Writes to the pane's terminal as another program on it would.
bool WriteToPane(const TmuxSession& tmux, const std::string& bytes) {
  const int fd = ::open(tmux.Format("#{pane_tty}").c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return written;
}

bool HasWord(const std::string& text, const std::string& word) {
  std::istringstream words(text);
  std::string w;
  while (words >> w)
    if (w == word) return true;
  return false;
}

// The pane's text, blanks at the ends of lines and empty lines at the end dropped.
std::string ShownLines(const TmuxSession& tmux) {
  std::istringstream lines(tmux.Capture());
  std::string line, out;
  while (std::getline(lines, line)) {
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  while (out.size() >= 2 && out.ends_with("\n\n")) out.pop_back();
  return out;
}

// Where the program waits when the fault comes: on the menus of the start screen, or in the
// first field of the applicant form (Enter on " Begin   ").
enum class Waits { OnTheMenus, InAField };

// Brings the program to its wait and returns the screen it shows there, in fixture form.
std::string BringTo(Waits where, const ProgramInTmux& p) {
  if (!p.StartScreenShown()) return {};
  if (where == Waits::OnTheMenus) return ReadFileBytes(FixturePath("start_screen.txt"));
  p.tmux.Keys({"Enter"});
  if (!ExpectShownFixture(p.tmux, "form_drawn.txt")) return {};
  return ReadFileBytes(FixturePath("form_drawn.txt"));
}

void PrintTo(Waits where, std::ostream* os) { *os << (where == Waits::OnTheMenus ? "Menus" : "Field"); }

// Where the terminal shows the cursor while the program waits: hidden on the menus, on the
// first bar (row 7, column 34) in the form.
std::string CursorWhileWaiting(Waits where) { return where == Waits::OnTheMenus ? "0" : "1 33 6"; }
std::string CursorNow(Waits where, const TmuxSession& tmux) {
  return tmux.Format(where == Waits::OnTheMenus ? "#{cursor_flag}" : "#{cursor_flag} #{cursor_x} #{cursor_y}");
}

// After a break, "Hit any key to return to system" waits for a key. Keys during the short
// pause before the wait are thrown away, so one is pressed until the program has ended.
bool AnyKeyEndsTheBreak(const ProgramInTmux& p) {
  if (!p.tmux.WaitForText("Hit any key to return to system")) return false;
  return TmuxSession::WaitUntil(
      [&] {
        p.tmux.Keys({"Space"});
        return WaitForProgramStatus(p.dir.path(), 100ms) >= 0;
      },
      3s);
}

// --- The terminal goes away ----------------------------------------------------------------

struct GoneCase {
  const char* name;
  Waits where;
  std::vector<std::string> kill;  // the tmux command that takes the terminal away
  // With hang-ups ignored (as under nohup) the program is not killed by SIGHUP and has to
  // notice the dead terminal from what reading and writing it return.
  bool hangUpIgnored;
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class TerminalFaultGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(TerminalFaultGone, TheProgramEndsWithinASecondWithoutSpinning) {
  REQUIRE_TMUX();
  const GoneCase& c = GetParam();
  ProgramInTmux p(c.hangUpIgnored ? "trap '' HUP;" : "");
  ASSERT_FALSE(BringTo(c.where, p).empty());
  const pid_t pid = p.tmux.ChildNamed("quorvale");
  ASSERT_GT(pid, 0);
  const long ticksBefore = CpuTicks(pid);
  ASSERT_GE(ticksBefore, 0);

  const auto killedAt = std::chrono::steady_clock::now();
  p.tmux.Tmux(c.kill);
  long ticksLast = ticksBefore;
  const bool ended = TmuxSession::WaitUntil(
      [&] {
        const long ticks = CpuTicks(pid);
        if (ticks >= 0) ticksLast = ticks;
        return Ended(pid);
      },
      3s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killedAt);
  if (!ended) ::kill(pid, SIGKILL);
  ASSERT_TRUE(ended) << "still running 3 s after the terminal went away";
  EXPECT_LT(took.count(), 1000) << "ms from the terminal going away to the end of the program";
  // A spinning program would use about one tick per 10 ms until it ends.
  EXPECT_LT(ticksLast - ticksBefore, 10) << "clock ticks used after the terminal went away";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalFaultGone,
    ::testing::Values(GoneCase{"MenusPaneKilled", Waits::OnTheMenus, {"kill-pane"}, false},
                      GoneCase{"MenusWindowKilled", Waits::OnTheMenus, {"kill-window"}, false},
                      GoneCase{"MenusServerKilled", Waits::OnTheMenus, {"kill-server"}, false},
                      GoneCase{"MenusPaneKilledHangUpIgnored", Waits::OnTheMenus, {"kill-pane"}, true},
                      GoneCase{"FieldPaneKilled", Waits::InAField, {"kill-pane"}, false},
                      GoneCase{"FieldServerKilled", Waits::InAField, {"kill-server"}, false},
                      GoneCase{"FieldPaneKilledHangUpIgnored", Waits::InAField, {"kill-pane"}, true}),
    [](const ::testing::TestParamInfo<GoneCase>& test) { return std::string(test.param.name); });

// --- Ending signals from outside -----------------------------------------------------------

struct SignalCase {
  const char* name;
  Waits where;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class TerminalFaultSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminalFaultSignal, TheTerminalIsRestoredAndTheCursorShown) {
  REQUIRE_TMUX();
  const SignalCase& c = GetParam();
  ProgramInTmux p("ulimit -c 0;");  // no core file from SIGQUIT
  ASSERT_FALSE(BringTo(c.where, p).empty());
  const std::string before = ReadFileBytes(p.dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());
  ASSERT_NE(PaneStty(p.tmux), before) << "the program has the terminal in raw mode";
  const pid_t pid = p.tmux.ChildNamed("quorvale");
  ASSERT_GT(pid, 0);

  ASSERT_EQ(::kill(pid, c.signal), 0);
  EXPECT_EQ(WaitForProgramStatus(p.dir.path()), 128 + c.signal) << "ended by the signal itself";
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "stty.after"), before);
  // Read while the shell lingers behind the program, before anything else draws.
  EXPECT_EQ(p.tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
  EXPECT_NE(p.tmux.Capture().find(c.where == Waits::OnTheMenus ? "Application Creator" : "FIRST name:"),
            std::string::npos)
      << "the last screen stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalFaultSignal,
                         ::testing::Values(SignalCase{"MenusTerm", Waits::OnTheMenus, SIGTERM},
                                           SignalCase{"MenusHangUp", Waits::OnTheMenus, SIGHUP},
                                           SignalCase{"MenusQuit", Waits::OnTheMenus, SIGQUIT},
                                           SignalCase{"FieldTerm", Waits::InAField, SIGTERM},
                                           SignalCase{"FieldHangUp", Waits::InAField, SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& test) { return std::string(test.param.name); });

// --- A stop from outside and the continue after it ----------------------------------------

class TerminalFaultStop : public ::testing::TestWithParam<Waits> {};

TEST_P(TerminalFaultStop, TheShellGetsTheTerminalBackAndTheProgramRepaintsWholeOnContinue) {
  REQUIRE_TMUX();
  const Waits where = GetParam();
  ProgramInTmux p;
  const std::string screen = BringTo(where, p);
  ASSERT_FALSE(screen.empty());
  const std::string before = ReadFileBytes(p.dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());
  const pid_t pid = p.tmux.ChildNamed("quorvale");
  ASSERT_GT(pid, 0);
  // Whatever happens below, the program is not left stopped behind the test.
  struct Continue {
    explicit Continue(pid_t p) : pid(p) {}
    pid_t pid;
    Continue(const Continue&) = delete;
    Continue& operator=(const Continue&) = delete;
    ~Continue() { ::kill(pid, SIGCONT); }
  } const continueAtEnd{pid};

  ASSERT_EQ(::kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return ProcessState(pid) == 'T'; })) << "the process stops";
  EXPECT_EQ(PaneStty(p.tmux), before) << "the terminal's settings are back while it is stopped";
  EXPECT_EQ(p.tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown while it is stopped";

  // Another program writes over the screen meanwhile, and leaves the cursor keys in
  // application mode (as printf '\033[?1h' in the shell does).
  ASSERT_TRUE(WriteToPane(p.tmux, "\x1b[0m\x1b[H\x1b[2Jwritten while the program was stopped\r\n\x1b[?1h"));
  ASSERT_TRUE(p.tmux.WaitForText("written while the program was stopped"));

  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  EXPECT_TRUE(TmuxSession::WaitUntil([&] {
    const std::string settings = PaneStty(p.tmux, "-a");
    return HasWord(settings, "-icanon") && HasWord(settings, "-echo");
  })) << "raw mode is back";
  ExpectShown(p.tmux, screen, "the whole screen again");
  EXPECT_EQ(CursorNow(where, p.tmux), CursorWhileWaiting(where));
  EXPECT_EQ(p.tmux.Format("#{keypad_cursor_flag}"), "0") << "the cursor keys in normal mode again";

  // And it goes on taking keys, the arrows as arrows, up to its end: Exit on the menus, a
  // break in the field.
  if (where == Waits::OnTheMenus) {
    p.tmux.Keys({"Right"});
    EXPECT_TRUE(ExpectShownFixture(p.tmux, "menu_view_item.txt")) << "Right opens the Echos pull-down";
    p.tmux.Keys({"Right", "Enter"});
  } else {
    p.tmux.Literal("Ann");
    EXPECT_TRUE(p.tmux.WaitForText("Ann\u2591"));
    p.tmux.Keys({"C-c"});
    EXPECT_TRUE(AnyKeyEndsTheBreak(p));
  }
  EXPECT_EQ(WaitForProgramStatus(p.dir.path()), 0);
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "stty.after"), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalFaultStop, ::testing::Values(Waits::OnTheMenus, Waits::InAField),
                         [](const ::testing::TestParamInfo<Waits>& test) {
                           return std::string(test.param == Waits::OnTheMenus ? "Menus" : "Field");
                         });

// --- A window smaller than the screen -----------------------------------------------------

class TerminalFaultResize : public ::testing::TestWithParam<Waits> {};

// Too small a window shows a notice of the size the program needs and the size it has, and
// no cursor; keys typed meanwhile act as ever, and the whole screen, with what they did, is
// back as soon as the window is large enough.
TEST_P(TerminalFaultResize, ASmallWindowShowsTheSizeNoticeAndGrowingBackShowsTheScreenWithTheKeysTyped) {
  REQUIRE_TMUX();
  const Waits where = GetParam();
  ProgramInTmux p;
  ASSERT_FALSE(BringTo(where, p).empty());
  const pid_t pid = p.tmux.ChildNamed("quorvale");
  ASSERT_GT(pid, 0);

  struct Size {
    int columns, rows;
    const char* notice;
  };
  for (const Size& size : {Size{40, 10, "This program needs a terminal of 80x25;\nthis one is 40x10.\n"},
                           Size{79, 30, "This program needs a terminal of 80x25; this one is 79x30.\n"}}) {
    const std::string name = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    p.tmux.Resize(size.columns, size.rows);
    ASSERT_TRUE(TmuxSession::WaitUntil([&] { return p.tmux.Format("#{pane_width}x#{pane_height}") == name; }));
    std::string shown;
    EXPECT_TRUE(TmuxSession::WaitUntil([&] { return (shown = ShownLines(p.tmux)) == size.notice; }))
        << "the " << name << " window shows:\n"
        << shown;
    ExpectFormat(p.tmux, "#{cursor_flag}", "0", "no cursor over the notice");
  }
  if (where == Waits::OnTheMenus) p.tmux.Keys({"Right"});
  else p.tmux.Literal("Ann");
  EXPECT_FALSE(Ended(pid)) << "a small window does not end the program";

  p.tmux.Resize(80, 25);
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return p.tmux.Format("#{pane_width}x#{pane_height}") == "80x25"; }));
  if (where == Waits::OnTheMenus) {
    ExpectShown(p.tmux, ModelScreenAfter({Right()}), "the whole screen, the menu moved");
    EXPECT_EQ(CursorNow(where, p.tmux), "0");
  } else {
    const auto a = Keystroke::Char('A'), n = Keystroke::Char('n');
    ExpectShown(p.tmux, ModelScreenAfter({Enter(), a, n, n}), "the whole form, the answer typed");
    ExpectFormat(p.tmux, "#{cursor_flag} #{cursor_x} #{cursor_y}", "1 36 6", "the cursor behind the answer");
  }
  EXPECT_FALSE(Ended(pid));
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalFaultResize, ::testing::Values(Waits::OnTheMenus, Waits::InAField),
                         [](const ::testing::TestParamInfo<Waits>& test) {
                           return std::string(test.param == Waits::OnTheMenus ? "Menus" : "Field");
                         });

// --- Ctrl-C in a field --------------------------------------------------------------------

TEST(TerminalFaultBreak, CtrlCInAFieldShowsBreakWaitsForAKeyAndEndsWithStatusZero) {
  REQUIRE_TMUX();
  ProgramInTmux p;
  ASSERT_FALSE(BringTo(Waits::InAField, p).empty());
  const std::string before = ReadFileBytes(p.dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());

  p.tmux.Literal("Ann");
  ASSERT_TRUE(p.tmux.WaitForText("Ann\u2591"));
  p.tmux.Keys({"C-c"});
  ASSERT_TRUE(p.tmux.WaitForText("Hit any key to return to system"));
  EXPECT_EQ(ShownText(p.tmux, 7, 34, 10), "Ann*Break*") << "behind the text typed";
  EXPECT_EQ(ShownText(p.tmux, 8, 1, 31), "Hit any key to return to system") << "on the next row";
  EXPECT_FALSE(std::ifstream(p.dir.path() / "status")) << "the program waits for a key";

  ASSERT_TRUE(AnyKeyEndsTheBreak(p)) << "a key ends the program";
  EXPECT_EQ(WaitForProgramStatus(p.dir.path()), 0);
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "stty.after"), before);
  EXPECT_EQ(p.tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
  EXPECT_EQ(ShownText(p.tmux, 7, 34, 10), "Ann*Break*") << "the last screen stays";
}

// --- Every ending signal, and a closed standard input --------------------------------------

// A closed standard input reads as an empty one: the program ends at once, as with </dev/null.
TEST(TerminalFaultClosedInput, TheProgramEndsAtOnceAsWithAnEmptyInput) {
  REQUIRE_TMUX();
  ProgramInTmux p("sh -c 'exec \"$0\" <&-'");
  EXPECT_EQ(WaitForProgramStatus(p.dir.path(), 3s), 0);
  const std::string before = ReadFileBytes(p.dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "stty.after"), before);
}

// What the pane does while the signal comes: takes the output as it comes; has stopped taking
// it (output stopped, as by Ctrl-S or a frozen connection: nothing more gets through); or
// has stopped reading for a while (a stopped tmux), so that the signal cuts into a frame and
// the frame's rest and the end sequence reach the screen later.
enum class Pane { Reading, OutputStopped, NotReading };

struct EndCase {
  const char* name;
  int signal;  // 0 stands for the first real-time signal, whose number is known at run time
  Pane pane;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

bool FlowOnPane(const std::string& tty, int action) {
  const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) return false;
  const bool done = ::tcflow(fd, action) == 0;
  ::close(fd);
  return done;
}

// The whole screen drawn again and again: the pane's size switched between 79 and 80 columns
// through the terminal itself (tmux may be stopped), a size notice and the whole screen each
// time.
void RedrawOften(const std::string& tty, int times) {
  const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY);
  if (fd < 0) return;
  for (int i = 0; i < times; ++i) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = static_cast<unsigned short>(i % 2 == 0 ? 79 : 80);
    ::ioctl(fd, TIOCSWINSZ, &ws);
    std::this_thread::sleep_for(10ms);
  }
  ::close(fd);
}

// Whether bytes end inside a UTF-8 character.
bool EndsInsideACharacter(const std::string& bytes) {
  std::size_t continuation = 0;
  std::size_t at = bytes.size();
  while (at > 0 && (static_cast<unsigned char>(bytes[at - 1]) & 0xC0) == 0x80) {
    --at;
    ++continuation;
  }
  if (at == 0) return continuation > 0;
  const auto lead = static_cast<unsigned char>(bytes[at - 1]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return continuation + 1 != length && lead >= 0xC0;
}

class TerminalFaultEndingSignal : public ::testing::TestWithParam<EndCase> {};

TEST_P(TerminalFaultEndingSignal, EndsWithinASecondWithItsStatusAndTheTerminalBackAsFarAsItTakesOutput) {
  REQUIRE_TMUX();
  const EndCase& c = GetParam();
  const int sig = c.signal == 0 ? SIGRTMIN : c.signal;
  ProgramInTmux p("ulimit -c 0;");  // no core file from SIGQUIT, SIGXCPU
  ASSERT_TRUE(p.StartScreenShown());
  const std::string before = ReadFileBytes(p.dir.path() / "stty.before");
  ASSERT_FALSE(before.empty());
  const pid_t pid = p.tmux.ChildNamed("quorvale");
  ASSERT_GT(pid, 0);
  const std::string tty = p.tmux.Format("#{pane_tty}");
  const pid_t server = static_cast<pid_t>(std::stol(p.tmux.Format("#{pid}")));
  const std::filesystem::path output = p.dir.path() / "output";
  p.tmux.Tmux({"pipe-pane", "-o", "cat >> " + ShellQuoted(output.string())});
  // Whatever happens below, the pane takes output again.
  struct Release {
    Release(pid_t s, std::string t) : server(s), tty(std::move(t)) {}
    pid_t server;
    std::string tty;
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() {
      ::kill(server, SIGCONT);
      FlowOnPane(tty, TCOON);
    }
  } const release{server, tty};

  if (c.pane == Pane::OutputStopped) {
    ASSERT_TRUE(FlowOnPane(tty, TCOOFF));
    RedrawOften(tty, 20);  // until the program waits for the terminal to take a frame
  } else if (c.pane == Pane::NotReading) {
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    RedrawOften(tty, 40);
  }
  const auto sentAt = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(pid, sig), 0);
  while (!Ended(pid) && std::chrono::steady_clock::now() - sentAt < 5s) std::this_thread::sleep_for(2ms);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sentAt);
  const bool ended = Ended(pid);
  ::kill(server, SIGCONT);
  FlowOnPane(tty, TCOON);
  if (!ended) ::kill(pid, SIGKILL);
  ASSERT_TRUE(ended) << "still running 5 s after the signal";
  EXPECT_LT(took.count(), 1000) << "ms from the signal to the end";
  std::printf("signal %d (%s): %lld ms to the end\n", sig, c.name, static_cast<long long>(took.count()));

  EXPECT_EQ(WaitForProgramStatus(p.dir.path()), 128 + sig) << "ended by the signal itself";
  EXPECT_EQ(ReadFileBytes(p.dir.path() / "stty.after"), before);
  if (c.pane == Pane::OutputStopped) return;  // the end sequence never got through

  EXPECT_EQ(p.tmux.Format("#{cursor_flag} #{wrap_flag}"), "1 1") << "the cursor shown, autowrap on";
  std::string bytes;
  TmuxSession::WaitUntil([&] {
    bytes = ReadFileBytes(output);
    return bytes.find("\x1b[?25h") != std::string::npos;
  });
  const std::size_t end = bytes.rfind("\x1b[?2026l");
  ASSERT_NE(end, std::string::npos) << "synchronized output ended";
  const std::size_t lastBegin = bytes.rfind("\x1b[?2026h");
  EXPECT_TRUE(lastBegin == std::string::npos || lastBegin < end) << "synchronized output ended after its last start";
  EXPECT_NE(bytes.find("\x1b[?25h", end), std::string::npos) << "the end sequence follows";
  EXPECT_FALSE(EndsInsideACharacter(bytes.substr(0, end))) << "a half character before the end sequence";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalFaultEndingSignal,
    ::testing::Values(EndCase{"Term", SIGTERM, Pane::Reading}, EndCase{"HangUp", SIGHUP, Pane::Reading},
                      EndCase{"Quit", SIGQUIT, Pane::Reading}, EndCase{"User1", SIGUSR1, Pane::Reading},
                      EndCase{"User2", SIGUSR2, Pane::Reading}, EndCase{"Alarm", SIGALRM, Pane::Reading},
                      EndCase{"CpuLimit", SIGXCPU, Pane::Reading}, EndCase{"VirtualAlarm", SIGVTALRM, Pane::Reading},
                      EndCase{"Profiling", SIGPROF, Pane::Reading}, EndCase{"Io", SIGIO, Pane::Reading},
                      EndCase{"Power", SIGPWR, Pane::Reading}, EndCase{"RealTime", 0, Pane::Reading},
                      EndCase{"TermOutputStopped", SIGTERM, Pane::OutputStopped},
                      EndCase{"HangUpOutputStopped", SIGHUP, Pane::OutputStopped},
                      EndCase{"QuitOutputStopped", SIGQUIT, Pane::OutputStopped},
                      EndCase{"User1OutputStopped", SIGUSR1, Pane::OutputStopped},
                      EndCase{"TermInAFrame", SIGTERM, Pane::NotReading},
                      EndCase{"HangUpInAFrame", SIGHUP, Pane::NotReading},
                      EndCase{"QuitInAFrame", SIGQUIT, Pane::NotReading},
                      EndCase{"AlarmInAFrame", SIGALRM, Pane::NotReading}),
    [](const ::testing::TestParamInfo<EndCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quorvale::testing
