/*
 * Boots a small Linux guest under QEMU and lets a test type at its console and read back what it
 * shows. Boot() calls Start(), which prepares the guest's files, spawns QEMU, connects to two Unix
 * sockets and waits for the guest's init. After that, keys and register reads go through
 * Monitor(), while screens, files and statuses are asked of the guest over the serial line through
 * Ask(). Both wait in ReadUntil(), and bytes not yet used on the serial line stay in serialBuffer_
 * between questions. The destructor ends the process before the guest's directory is dealt with.
 */
#include "linux_console/console_vm.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <thread>

#include "base/cp437.h"
#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

extern char** environ;

namespace quorvale::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// QEMU creates the socket some time after it is spawned, so failed attempts are repeated every 20
// ms until the limit. Each attempt takes a fresh socket, since one whose connect failed cannot be
// relied on for another. The caller owns the descriptor returned; -1 means the time ran out.
int ConnectWhenThere(const fs::path& path, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    if (Clock::now() >= end) return -1;
    std::this_thread::sleep_for(20ms);
  }
}

// A write to a socket may take only part of the text, so the rest is sent from where it stopped.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Two digits make one byte, "4a6b" giving "Jk"; an odd digit at the end is dropped.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The key that types a character on a US keyboard, by QEMU's names.
std::string KeyFor(char c) {
  // Characters outside this table, the letters and the digits yield an empty name, which Type()
  // reports and skips.
  static const std::map<char, std::string> kNamed = {
      {' ', "spc"},     {'-', "minus"},     {'.', "dot"},         {',', "comma"},           {'/', "slash"},
      {'=', "equal"},   {';', "semicolon"}, {'\'', "apostrophe"}, {'!', "shift-1"},         {'@', "shift-2"},
      {'#', "shift-3"}, {'(', "shift-9"},   {')', "shift-0"},     {':', "shift-semicolon"}, {'_', "shift-minus"},
  };
  if (c >= 'a' && c <= 'z') return std::string(1, c);
  if (c >= 'A' && c <= 'Z') return "shift-" + std::string(1, static_cast<char>(c - 'A' + 'a'));
  if (c >= '0' && c <= '9') return std::string(1, c);
  auto it = kNamed.find(c);
  return it == kNamed.end() ? std::string() : it->second;
}

}  // namespace

// Row and column count from 1, so row 7, column 43 is cell 6 * 80 + 42 = 522. A length running
// past column 80 is cut at the edge and does not wrap to the next row. The cells must be filled,
// which WaitForScreen() makes sure of before it calls its predicate.
std::string ConsoleScreen::Text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    const std::size_t index =
        static_cast<std::size_t>(row - 1) * std::size_t{kColumns} + static_cast<std::size_t>(c - 1);
    AppendCp437AsUtf8(static_cast<std::uint8_t>(cells[index]), out);
  }
  return out;
}

std::unique_ptr<ConsoleVm> ConsoleVm::Boot(std::string& problem, const std::string& program) {
  std::unique_ptr<ConsoleVm> vm(new ConsoleVm);
  if (vm->Start(problem, program)) return vm;
  // The test fails on the problem after this machine is gone: a failure keeps the guest's files.
  if (!problem.starts_with("skipped:") && !vm->dir_.empty()) {
    problem += " (the guest's files are kept in " + vm->dir_.string() + ")";
    // With the path cleared, the destructor no longer has the directory to remove. A "skipped:"
    // problem leaves dir_ set, and the destructor deals with it as usual.
    vm->dir_.clear();
  }
  return nullptr;
}

bool ConsoleVm::Start(std::string& problem, const std::string& program) {
  std::string pattern = (fs::temp_directory_path() / "quorvale-console-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem = "no temporary directory";
    return false;
  }
  // Set before anything else can fail, so that Boot() can name the directory and the destructor
  // can find it.
  dir_ = pattern;
  const std::string script = std::string(QUORVALE_SOURCE_DIR) + "/tests/linux_console/prepare_guest.sh";
  CommandOutput prepared = RunArgv({"bash", script, QUORVALE_CONSOLE_CACHE, program, dir_.string()});
  std::string said = prepared.out;
  while (!said.empty() && said.back() == '\n') said.pop_back();
  if (prepared.status != 0) {
    // What the script printed becomes the problem as it stands, so a message starting with
    // "skipped:" reaches Boot() and the test unchanged.
    problem = said.empty() ? "preparing the guest failed (" + std::to_string(prepared.status) + ")" : said;
    return false;
  }
  // The last line printed is the kernel's path. With a single line rfind gives npos, and npos + 1
  // is 0, so the whole text is taken.
  const std::string kernel = said.substr(said.rfind('\n') + 1);

  const fs::path monitorPath = dir_ / "monitor.sock", serialPath = dir_ / "serial.sock";
  // QEMU is the server on both sockets, and wait=off lets it start the guest before anyone
  // connects.
  std::vector<std::string> argv = {"qemu-system-x86_64",
                                   "-accel",
                                   "tcg",
                                   "-m",
                                   "256",
                                   "-vga",
                                   "std",
                                   "-display",
                                   "none",
                                   "-nic",
                                   "none",
                                   "-no-reboot",
                                   "-kernel",
                                   kernel,
                                   "-initrd",
                                   (dir_ / "initramfs.cpio").string(),
                                   "-append",
                                   "quiet loglevel=0 consoleblank=0 panic=-1",
                                   "-chardev",
                                   "socket,id=serial0,path=" + serialPath.string() + ",server=on,wait=off",
                                   "-serial",
                                   "chardev:serial0",
                                   "-monitor",
                                   "unix:" + monitorPath.string() + ",server=on,wait=off"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "qemu.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error joins standard output in qemu.log, so this must follow the action that opens
  // descriptor 1. The log is quoted when the guest does not boot.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;  // posix_spawnp takes the words as modifiable strings
  args.reserve(argv.size() + 1);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const int spawned = posix_spawnp(&qemu_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // After a failed spawn the pid's value is unspecified; -1 keeps the destructor from signalling
    // some other process.
    qemu_ = -1;
    problem = "qemu-system-x86_64 did not start";
    return false;
  }
  monitor_ = ConnectWhenThere(monitorPath, 10s);
  serial_ = ConnectWhenThere(serialPath, 10s);
  std::string banner;
  // The first prompt is consumed here, or the first Monitor() call would take it for the end of
  // its own reply.
  if (monitor_ < 0 || serial_ < 0 ||
      !ReadUntil(
          monitor_, banner, [](const std::string& b) { return b.find("(qemu) ") != std::string::npos; }, 10s)) {
    problem = "QEMU's monitor or serial port did not answer";
    return false;
  }
  // The guest's init says it is ready once the kernel has booted.
  if (!ReadUntil(
          serial_, serialBuffer_, [](const std::string& b) { return b.find("@ready\n") != std::string::npos; }, 120s)) {
    problem = "the guest did not boot: " + ReadFileBytes(dir_ / "qemu.log");
    return false;
  }
  // Drops the boot output up to and including the 7 characters of the marker; whatever came after
  // it stays for Ask().
  serialBuffer_.erase(0, serialBuffer_.find("@ready\n") + 7);
  return true;
}

ConsoleVm::~ConsoleVm() {
  if (qemu_ > 0) {
    ::kill(qemu_, SIGKILL);
    // Reaps the killed process, so that QEMU is gone before its sockets are closed and its
    // directory is handled.
    while (::waitpid(qemu_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {monitor_, serial_})
    if (fd >= 0) ::close(fd);
  RemoveUnlessTestFailed(dir_);
}

// The condition is tested before the first read, so bytes already in the buffer can satisfy it
// without waiting. On a timeout or end of stream it returns false and leaves in the buffer what
// has arrived. A failed poll or read goes round again and is bounded by the same deadline.
bool ConsoleVm::ReadUntil(int fd, std::string& buffer, const std::function<bool(const std::string&)>& done,
                          std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!done(buffer)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[8192];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) return false;
    if (n > 0) buffer.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

// The reply holds the echo and the closing prompt too, and is whatever came so far if the prompt
// does not appear in time.
std::string ConsoleVm::Monitor(const std::string& command) {
  std::string reply;
  if (!WriteAll(monitor_, command + "\n")) return reply;
  // The monitor echoes the command, answers, and prompts again.
  ReadUntil(
      monitor_, reply, [](const std::string& b) { return b.size() >= 7 && b.ends_with("(qemu) "); }, 10s);
  return reply;
}

// The guest answers on one line, "@screen 1950..." for the tag "screen", and only the part after
// the tag and space is returned. Empty means no complete answer came.
std::string ConsoleVm::Ask(const std::string& command, const std::string& tag) {
  if (!WriteAll(serial_, command + "\n")) return {};
  const std::string start = "@" + tag + " ";
  std::size_t at = std::string::npos;
  ReadUntil(
      serial_, serialBuffer_,
      [&](const std::string& b) {
        at = b.find(start);
        return at != std::string::npos && b.find('\n', at) != std::string::npos;
      },
      20s);
  if (at == std::string::npos) return {};
  const std::size_t lineEnd = serialBuffer_.find('\n', at);
  // After a timeout the tag may have been seen without the end of its line; the partial line then
  // stays in the buffer.
  if (lineEnd == std::string::npos) return {};
  std::string answer = serialBuffer_.substr(at + start.size(), lineEnd - at - start.size());
  // Anything ahead of the answer goes with it, so questions must be asked one at a time.
  serialBuffer_.erase(0, lineEnd + 1);
  return answer;
}

void ConsoleVm::Key(const std::string& keys, int holdMs) {
  Monitor("sendkey " + keys + " " + std::to_string(holdMs));
  // The monitor queues the key; it is pressed and let go over holdMs. The next one waits, so
  // that each key reaches the guest on its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs + 20));
}

void ConsoleVm::Type(const std::string& text) {
  for (char c : text) {
    const std::string key = KeyFor(c);
    if (key.empty()) {
      std::fprintf(stderr, "no key types '%c'\n", c);
      continue;
    }
    Key(key);
  }
}

ConsoleScreen ConsoleVm::Screen() {
  ConsoleScreen shown;
  const std::string dump = FromHex(Ask("screen", "screen"));
  // A full dump is 4 + 2 * 25 * 80 = 4004 bytes. For any other size the screen is returned without
  // cells, which WaitForScreen() takes as not ready.
  if (dump.size() != 4 + 2 * kRows * kColumns) return shown;
  // The header: rows, columns, then the cursor's column and row from 0.
  shown.cursorColumn = static_cast<std::uint8_t>(dump[2]) + 1;
  shown.cursorRow = static_cast<std::uint8_t>(dump[3]) + 1;
  std::string text = "text\n", foreground = "foreground\n", background = "background\n";
  for (std::size_t i = 0; i < std::size_t{kRows} * std::size_t{kColumns}; ++i) {
    const auto ch = static_cast<std::uint8_t>(dump[4 + 2 * i]);
    const auto attribute = static_cast<std::uint8_t>(dump[5 + 2 * i]);
    shown.cells.push_back(static_cast<char>(ch));
    AppendCp437AsUtf8(ch, text);
    foreground += "0123456789abcdef"[attribute & 15];
    // The upper half of the attribute is the background, with its top bit shown as a capital
    // letter: 0x1e gives foreground "e" and background "1", 0x9f gives "f" and "B".
    background += static_cast<char>((attribute & 0x80 ? 'A' : '0') + ((attribute >> 4) & 7));
    if (i % kColumns == kColumns - 1) text += '\n', foreground += '\n', background += '\n';
  }
  shown.fixture = text + foreground + background;
  return shown;
}

// At least one screen is taken whatever the limit, and the latest stays in last on failure too, so
// that a test can print it. The limit is checked between screens and does not cut short a question
// under way.
bool ConsoleVm::WaitForScreen(const std::function<bool(const ConsoleScreen&)>& ready, ConsoleScreen& last,
                              std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    last = Screen();
    if (!last.cells.empty() && ready(last)) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
}

int ConsoleVm::CursorStart() {
  // Read with the guest paused, and its CRTC index put back, so that no register write of the
  // guest's lands in the wrong register.
  static const std::regex kValue("= 0x([0-9a-fA-F]+)");
  // Matching from "= " passes over the port numbers in the echoed command and in the answer; -1
  // means no value was found.
  auto value = [](const std::string& reply) {
    std::smatch m;
    return std::regex_search(reply, m, kValue) ? std::stoi(m[1].str(), nullptr, 16) : -1;
  };
  Monitor("stop");
  const int index = value(Monitor("i /b 0x3d4"));
  // The form with a dot writes 0x0a to the index port and then reads the data port after it, which
  // is why the old index had to be read first.
  const int start = value(Monitor("i /b 0x3d4.0x0a"));
  if (index >= 0) Monitor("o /b 0x3d4 " + std::to_string(index));
  // Sent even when a read failed, or the guest would stay paused and later questions would time
  // out.
  Monitor("cont");
  // Keeps the start scan line in bits 0 to 4 and the cursor-off flag in bit 5.
  return start < 0 ? -1 : start & 0x3f;
}

std::optional<std::string> ConsoleVm::File(const std::string& name) {
  const std::string answer = Ask("file " + name, "file");
  // The word cannot be mistaken for contents, since "n" and "o" are not hex digits.
  if (answer == "none") return std::nullopt;
  return FromHex(answer);
}

std::string ConsoleVm::ActiveConsole() { return Ask("console", "console"); }

// No value means the program is still running or the guest did not answer in time.
std::optional<int> ConsoleVm::ExitStatus() {
  const std::string answer = Ask("status", "status");
  if (answer.empty() || answer == "running") return std::nullopt;
  return std::stoi(answer);
}

}  // namespace quorvale::testing
