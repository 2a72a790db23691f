/*
 * Runs a cupsd of its own as a child process and talks to it through the command-line client
 * tools. Start picks a port, writes the configuration under root_, forks the server and polls
 * until it answers; queues can be added once that has succeeded. Printing is followed through
 * files in root_/out: the backend script leaves a job file and a title file for each job it
 * prints, Printed reads them back, and a .nopaper file steers the script. pid_ tells Stop, Pause
 * and Resume whether there is a process to signal.
 */
#include "support/cups_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace quorvale::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
// Its daemon, notifier and filter directories are linked into the test's own ServerBin, whose
// backend directory is separate and gets the record script.
constexpr const char* kSystemServerBin = "/usr/lib/cups";

// Records each job in OUT.job-ID (its title in OUT.title-ID), written whole before it appears;
// while OUT.nopaper exists it reports the printer out of paper the way printer backends do,
// and stops the queue.
constexpr const char* kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct record "Unknown" "Quorvale test printer"'; exit 0; fi
out=${DEVICE_URI#record:}
if [ -e "$out.nopaper" ]; then
  echo "STATE: +media-empty-error" >&2
  echo "ERROR: Out of paper" >&2
  exit 4
fi
if [ $# -ge 6 ]; then cat "$6" > "$out.part-$1"; else cat > "$out.part-$1"; fi
printf '%s' "$3" > "$out.title-$1"
mv "$out.part-$1" "$out.job-$1"
)";

// The inner scope closes the stream, and so flushes it, before the permissions change. An existing
// file is overwritten, which a second Start relies on.
bool WriteFile(const fs::path& path, const std::string& text, fs::perms perms) {
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) return false;
  }
  std::error_code ec;
  fs::permissions(path, perms, ec);
  return !ec;
}

// A file that is missing or unreadable gives "", the same as an empty one, so callers can ask for
// logs that may not exist yet.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binds to port 0, which makes the kernel choose a free port, and reads the choice back with
// getsockname. The result is 0 when either call fails.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// Tells only that something accepts connections on the port; no request is sent.
bool Answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string CupsTestServer::WhyNot() {
  if (access(kCupsd, X_OK) != 0) return "cupsd not installed (package cups-daemon)";
  for (const char* tool : {"/usr/sbin/lpadmin", "/usr/bin/lpstat", "/usr/sbin/cupsenable"})
    if (access(tool, X_OK) != 0) return std::string(tool) + " not installed (packages cups-client, cups-bsd)";
  if (geteuid() != 0) return "the print server tests need root (the server runs its backend as the user lp)";
  return "";
}

CupsTestServer::CupsTestServer() {
  std::string pattern = (fs::temp_directory_path() / "quorvale-cups-XXXXXX").string();
  // mkdtemp fills in the X characters in place. When it fails root_ stays empty, which Start
  // reports and the destructor checks before removing anything.
  if (mkdtemp(pattern.data())) root_ = pattern;
}

CupsTestServer::~CupsTestServer() {
  // The server has to be gone first, or it could still write into the directory while it is being
  // removed.
  Stop();
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

bool CupsTestServer::Start() {
  if (root_.empty()) {
    error_ = "no temporary directory";
    return false;
  }
  // The port is free when chosen but not held; should another process take it first, the
  // server does not come up and a new port is tried.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A Start after Stop keeps the old port, say 45001, for attempt 0; attempts 1 and 2 each ask
    // for another.
    if (port_ == 0 || attempt > 0) port_ = FreeLoopbackPort();
    // Neither of these failures depends on the port, so they end the loop at once.
    if (!WriteConfiguration() || !Launch()) return false;
    if (WaitUntilAnswering()) return true;
    // A server that runs without answering must end before the next Launch overwrites pid_. One
    // that ended by itself has left pid_ at -1, and Stop then does nothing.
    Stop();
  }
  return false;
}

bool CupsTestServer::WriteConfiguration() {
  const fs::path r = root_;
  std::error_code ec;
  // The server runs its backend as lp, which has to reach the backend and the output; no
  // directory on the way to the backend may be writable by all.
  for (const char* dir : {"conf", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend", "out"})
    fs::create_directories(r / dir, ec);
  constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
  // mkdtemp lets only the owner into root_; 0755 lets lp pass through as well, without being able
  // to write.
  for (const fs::path& dir : {r, r / "bin", r / "bin/backend", r / "conf"}) fs::permissions(dir, kOpen, ec);
  // The backend creates its part, title and job files here as lp, which does not own the
  // directory.
  fs::permissions(r / "out", fs::perms::all, ec);
  // ServerBin names a single directory, so the system's other server programs are linked in beside
  // the test's backend. The check leaves links from an earlier Start in place.
  for (const char* link : {"daemon", "notifier", "filter"}) {
    if (!fs::exists(r / "bin" / link))
      fs::create_directory_symlink(fs::path(kSystemServerBin) / link, r / "bin" / link, ec);
  }
  const std::string listen = "127.0.0.1:" + std::to_string(port_);
  // The default policy asks for no authentication on any operation, so lpadmin can add queues
  // without a password.
  const std::string cupsd = "Listen " + listen + "\nListen " + socket() +
                            "\n"
                            "LogLevel warn\n"
                            "AccessLogLevel all\n"
                            "Browsing No\n"
                            "WebInterface No\n"
                            "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                            "<Location /admin>\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  const std::string files = "ServerRoot " + (r / "conf").string() + "\nRequestRoot " + (r / "spool").string() +
                            "\nCacheDir " + (r / "cache").string() + "\nStateDir " + (r / "state").string() +
                            "\nServerBin " + (r / "bin").string() + "\nAccessLog " + (r / "log/access_log").string() +
                            "\nErrorLog " + (r / "log/error_log").string() + "\nPageLog " +
                            (r / "log/page_log").string() + "\nUser lp\nGroup lp\nSystemGroup root\n";
  constexpr fs::perms kReadable =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  // CUPS runs a backend as root when others may not execute it, so these execute bits are what
  // makes the script run as lp.
  constexpr fs::perms kRunnable = kReadable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if (!WriteFile(r / "conf/cupsd.conf", cupsd, kReadable) || !WriteFile(r / "conf/cups-files.conf", files, kReadable) ||
      !WriteFile(r / "bin/backend/record", kBackend, kRunnable)) {
    error_ = "cannot write the server's configuration under " + r.string();
    return false;
  }
  return true;
}

// Returns once the fork has succeeded; a failed exec shows up later, when WaitUntilAnswering finds
// the child ended. The paths are built before the fork so that the child need not allocate memory,
// which is unsafe there if the test has other threads.
bool CupsTestServer::Launch() {
  const std::string conf = (root_ / "conf/cupsd.conf").string();
  const std::string files = (root_ / "conf/cups-files.conf").string();
  const std::string log = (root_ / "log/cupsd.out").string();
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    error_ = "fork failed";
    return false;
  }
  if (pid == 0) {
    // The server goes with the test process, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Had the parent died before prctl took effect, the death signal would never come, so the
    // child leaves by itself.
    if (getppid() != parent) _exit(127);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    // With -f cupsd stays in the foreground, so pid_ is the server itself and not a parent that
    // exits at once.
    execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;
  return true;
}

bool CupsTestServer::WaitUntilAnswering() {
  const auto until = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // Checked first, so a server that fails at once is noticed without waiting out the 15 seconds.
    // It has been reaped here, so pid_ is cleared lest a later signal reach a reused process
    // number.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "cupsd ended at start: " + ReadWhole(root_ / "log/cupsd.out") + ReadWhole(root_ / "log/error_log");
      return false;
    }
    // The plain connect is cheap and comes first; an lpstat process is started only when the port
    // accepts.
    if (Answers(port_) && Tool("lpstat", "-r") == 0) return true;
    std::this_thread::sleep_for(20ms);
  }
  error_ = "cupsd did not answer on port " + std::to_string(port_);
  return false;
}

// The kernel still completes connections to a stopped process while its backlog has room, so
// clients may connect and then wait for a reply.
void CupsTestServer::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void CupsTestServer::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void CupsTestServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGCONT);  // a paused server could not end
  kill(pid_, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  // waitpid gives 0 while the child runs. After 5 seconds it gets SIGKILL, which it cannot catch,
  // so the wait that follows needs no limit.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  pid_ = -1;
}

bool CupsTestServer::AddQueue(const std::string& queue) {
  std::string output;
  // The scheme selects the backend, and the script strips it again: "record:/tmp/x/out/q" makes
  // job 7 land in /tmp/x/out/q.job-7.
  const std::string device = "record:" + (root_ / "out" / queue).string();
  // After -p, -E enables the queue and lets it accept jobs; before it, -E would ask for
  // encryption. The raw model keeps filters from changing the bytes.
  if (Tool("lpadmin", "-p " + queue + " -E -v " + device + " -m raw", &output) != 0) {
    error_ = "lpadmin: " + output;
    return false;
  }
  return true;
}

int CupsTestServer::Tool(const std::string& tool, const std::string& arguments, std::string* output) const {
  // The shell splits arguments, so one string can carry several options, and quoting is up to the
  // caller. Standard error is merged in, so *output also holds the reason for a failure.
  const std::string command = tool + " -h " + host() + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = text;
  // -1 stands for a tool that did not exit normally, as it does above for a pipe that could not be
  // opened.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script looks at the flag when a job starts. Clearing it only removes the file: a queue that
// has already stopped must be enabled again, for instance with Tool("cupsenable", queue).
void CupsTestServer::SetOutOfPaper(const std::string& queue, bool out) {
  const fs::path flag = root_ / "out" / (queue + ".nopaper");
  std::error_code ec;
  if (out) WriteFile(flag, "", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  else fs::remove(flag, ec);
}

std::map<int, CupsTestServer::PrintedJob> CupsTestServer::Printed(const std::string& queue) const {
  std::map<int, PrintedJob> jobs;
  const std::string prefix = queue + ".job-";
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "out", ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // For queue "q", "q.job-12" gives job 12 and the title file "q.title-12". The script writes
    // the title before it renames the part file to this name, so a job found here has its title
    // already.
    const int job = std::stoi(name.substr(prefix.size()));
    jobs[job] = {ReadWhole(root_ / "out" / (queue + ".title-" + std::to_string(job))), ReadWhole(entry.path())};
  }
  return jobs;
}

bool CupsTestServer::WaitForPrinted(const std::string& queue, std::size_t count,
                                    std::chrono::milliseconds deadline) const {
  const auto until = std::chrono::steady_clock::now() + deadline;
  // The count is taken before the clock is looked at, so even a deadline of zero gets one check.
  // Each round reads all the queue's files again.
  while (Printed(queue).size() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string CupsTestServer::PendingJobs(const std::string& queue) const {
  std::string output;
  // The exit status is dropped; if lpstat fails, its message is part of the result.
  Tool("lpstat", "-W not-completed -o " + queue, &output);
  return output;
}

std::string CupsTestServer::QueueReport(const std::string& queue) const {
  std::string output;
  Tool("lpstat", "-l -p " + queue, &output);
  return output;
}

// Counts complete lines, so an entry still being written is left out, and a missing log gives 0.
// Requests made through Tool, such as those of lpadmin, count too.
std::size_t CupsTestServer::Requests() const {
  const std::string log = ReadWhole(root_ / "log/access_log");
  std::size_t lines = 0;
  for (char c : log) lines += c == '\n';
  return lines;
}

}  // namespace quorvale::testing
