// The program's own terminal on a real pseudo-terminal: the bytes it sends as it takes the
// terminal and as it gives it back, and the line settings it leaves.
#include "console/posix/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/key_text.h"

namespace quorvale {
namespace {

using testing::BytesHex;

// A pseudo-terminal pair: the program's side and the emulator's.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    const char* name = ::ptsname(master);
    if (name) slave = ::open(name, O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // Whatever the program's side has written so far.
  std::string Drain() const {
    std::string out;
    char buffer[256];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 50) > 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Writes what the emulator's side sends: keys, or answers to the program's questions.
  void Send(std::string_view bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// The DEC private modes a string of bytes leaves set ('h') or reset ('l'), applied on top of
// `modes`.
std::map<int, char> AfterPrivateModes(std::map<int, char> modes, const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b[?"); at != std::string::npos; at = bytes.find("\x1b[?", at + 1)) {
    char* end = nullptr;
    const long mode = std::strtol(bytes.c_str() + at + 3, &end, 10);
    if (end && (*end == 'h' || *end == 'l')) modes[static_cast<int>(mode)] = *end;
  }
  return modes;
}

// What the program reads of keys, with the answers to its questions taken out.
std::string ReadKeys(PosixTerminal& terminal) {
  std::string keys;
  std::uint8_t buffer[64];
  for (int tries = 0; tries < 20; ++tries) {
    if (!terminal.WaitForInput(20)) continue;
    const int n = terminal.Read(buffer, sizeof buffer);
    if (n > 0) keys.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  }
  return keys;
}

// Asked first, then the modes of the run: no autowrap, Alt as an Esc prefix, cursor keys normal,
// the keypad numeric, the cursor hidden.
constexpr std::string_view kStart = "\x1b[?7$p\x1b[?1036$p\x1b[c\x1b[?25l\x1b[?7l\x1b[?1036h\x1b[?1l\x1b>";
// Frames shown as they come (synchronized output ended), plain colours, the cursor shown.
constexpr std::string_view kEndAlways = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[2 q";

struct FoundCase {
  std::string name;
  std::string answers;         // what the terminal says to the questions ("" when it says nothing)
  bool answersReadInTheRun;    // or only at the end, the run ending at once
  std::map<int, char> before;  // autowrap and Alt as the terminal had them
  std::string end;             // after kEndAlways
};

// The end leaves autowrap and Alt as the terminal had them where it says so, and Alt alone
// where it does not (autowrap is then on, as a shell has it); the keypad is numeric at the
// start and at the end, whatever an earlier program left.
TEST(PosixTerminal, EndLeavesTheModesAsTheTerminalSaysItHadThem) {
  const std::vector<FoundCase> cases = {
      {"Alt set (GNOME Terminal, terminator)",
       "\x1b[?7;1$y\x1b[?1036;1$y\x1b[?65;1;9c",
       true,
       {{7, 'h'}, {1036, 'h'}},
       "\x1b[?7h\x1b>"},
      {"Alt reset (xterm)",
       "\x1b[?7;1$y\x1b[?1036;2$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       true,
       {{7, 'h'}, {1036, 'l'}},
       "\x1b[?7h\x1b>\x1b[?1036l"},
      {"Alt reset, answered as the run ends at once",
       "\x1b[?7;1$y\x1b[?1036;2$y\x1b[?62c",
       false,
       {{7, 'h'}, {1036, 'l'}},
       "\x1b[?7h\x1b>\x1b[?1036l"},
      {"autowrap off, Alt permanently reset",
       "\x1b[?7;2$y\x1b[?1036;4$y\x1b[?62c",
       true,
       {{7, 'l'}, {1036, 'l'}},
       "\x1b[?7l\x1b>\x1b[?1036l"},
      {"modes it does not know (urxvt)", "\x1b[?7;0$y\x1b[?1036;0$y\x1b[?1;2c", true, {{7, 'h'}}, "\x1b[?7h\x1b>"},
      {"no answer at all", "", true, {{7, 'h'}}, "\x1b[?7h\x1b>"},
  };
  for (const FoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    ASSERT_GE(pty.slave, 0) << "no pseudo-terminal";
    // An earlier program left application keypad and cursor keys.
    std::map<int, char> modes = c.before;
    modes[1] = 'h';
    std::string start, end, keys;
    {
      PosixTerminal terminal(pty.slave, pty.slave);
      ASSERT_TRUE(terminal.Open());
      start = pty.Drain();
      pty.Send(c.answers);
      if (c.answersReadInTheRun) {
        pty.Send("ab");
        keys = ReadKeys(terminal);
      }
      terminal.Restore();
      end = pty.Drain();
    }
    EXPECT_EQ(start, kStart) << BytesHex(start);
    if (c.answersReadInTheRun) {
      EXPECT_EQ(keys, "ab") << "the answers are no keys: " << BytesHex(keys);
    }
    EXPECT_EQ(end, std::string(kEndAlways) + c.end) << BytesHex(end);
    std::map<int, char> after = AfterPrivateModes(AfterPrivateModes(modes, start), end);
    EXPECT_EQ(after.at(1), 'l') << "cursor keys normal";
    EXPECT_EQ(after.at(25), 'h') << "the cursor shown";
    EXPECT_EQ(after.at(2026), 'l') << "frames shown as they come";
    for (const auto& [mode, state] : c.before) EXPECT_EQ(after.at(mode), state) << "mode " << mode;
    // Alt unknown: what the start set stays, the end sends nothing for it.
    if (!c.before.contains(1036)) {
      EXPECT_EQ(end.find("1036"), std::string::npos);
    }
  }
}

TEST(PosixTerminal, GivesBackTheLineSettingsItFound) {
  Pty pty;
  ASSERT_GE(pty.slave, 0) << "no pseudo-terminal";
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
  {
    PosixTerminal terminal(pty.slave, pty.slave);
    ASSERT_TRUE(terminal.Open());
    termios during{};
    ASSERT_EQ(::tcgetattr(pty.slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw while the program runs";
    pty.Send("\x1b[?62c");
    ReadKeys(terminal);
    terminal.Restore();
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// A frame of shade characters to a terminal that stops taking output part way, and SIGTERM
// while the program waits for it: once the terminal reads again it gets the frame up to a
// whole character, then the end sequence, and the process ends by the signal. The frame is
// offset by 0, 1 and 2 bytes, so that the place the terminal stopped falls inside a character
// for at least two of them.
TEST(PosixTerminal, AnEndingSignalInTheMiddleOfAFrameFinishesTheCharacterAndEndsSynchronizedOutput) {
  std::string shade;
  for (int i = 0; i < 100000; ++i) shade += "\xe2\x96\x92";  // more than a terminal holds unread
  for (std::size_t offset = 0; offset < 3; ++offset) {
    Pty pty;
    ASSERT_GE(pty.slave, 0) << "no pseudo-terminal";
    const std::string frame = "\x1b[?2026h" + std::string(offset, 'x') + shade;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixTerminal terminal(pty.slave, pty.slave);
      if (!terminal.Open()) ::_exit(2);
      terminal.Write(frame);
      ::_exit(3);  // never reached: the signal ends it
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the child waits on a full terminal
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    std::string out;
    char buffer[4096];
    int status = 0;
    bool ended = false;
    for (int idle = 0; idle < 50;) {  // read until the child has ended and nothing more comes
      pollfd p{pty.master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) {
        if (!ended) ended = ::waitpid(child, &status, WNOHANG) == child;
        idle = ended ? 50 : idle + 1;
        continue;
      }
      const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    if (!ended) {
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << offset << ": status " << status;

    const std::string start(kStart);
    const std::size_t end = out.rfind("\x1b[?2026l\x1b[0m");
    ASSERT_NE(end, std::string::npos) << offset << ": no end sequence";
    ASSERT_GE(end, start.size() + frame.size() / 100) << offset << ": the frame was not cut in its middle";
    const std::string sent = out.substr(start.size(), end - start.size());
    EXPECT_LT(sent.size(), frame.size()) << offset;
    EXPECT_EQ(sent, frame.substr(0, sent.size())) << offset << ": the frame's bytes, in order";
    EXPECT_EQ((sent.size() - 8 - offset) % 3, 0u) << offset << ": the last character whole";
    EXPECT_EQ(out.substr(end), std::string(kEndAlways) + "\x1b[?7h\x1b>") << offset << ": the terminal never answered";
  }
}

// A terminal not set to UTF-8: the end also puts the text set back, should the last frame
// have drawn frames from the line-drawing set.
TEST(PosixTerminal, EightBitTerminalGetsItsTextSetBackAtTheEnd) {
  Pty pty;
  ASSERT_GE(pty.slave, 0) << "no pseudo-terminal";
  std::string end;
  {
    PosixTerminal terminal(pty.slave, pty.slave, Charset::Latin1);
    ASSERT_TRUE(terminal.Open());
    pty.Drain();
    pty.Send("\x1b[?7;1$y\x1b[?1036;2$y\x1b[?62c");
    ReadKeys(terminal);
    terminal.Write("\x1b(0lqk");
    pty.Drain();
    terminal.Restore();
    end = pty.Drain();
  }
  EXPECT_EQ(end, std::string(kEndAlways) + "\x1b[?7h\x1b>\x1b[?1036l\x1b(B") << BytesHex(end);
}

}  // namespace
}  // namespace quorvale
