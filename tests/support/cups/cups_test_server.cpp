#include "support/cups/cups_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace quorvale::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kPrinterSimulator = "/usr/sbin/ippeveprinter";
constexpr const char* kMessageBus = "/usr/bin/dbus-daemon";
constexpr const char* kSystemServerBin = "/usr/lib/cups";

// Records each job in OUT.job-ID (its title in OUT.title-ID), written whole before it appears;
// while OUT.nopaper exists it reports the printer out of paper the way printer backends do,
// and stops the queue; while OUT.fail exists it fails the job. While OUT.reasons exists it
// reports each of its lines as a printer state reason as it starts a job, and holds the job
// while OUT.hold exists.
constexpr const char* kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct record "Unknown" "Quorvale test printer"'; exit 0; fi
out=${DEVICE_URI#record:}
if [ -e "$out.nopaper" ]; then
  echo "STATE: +media-empty-error" >&2
  echo "ERROR: Out of paper" >&2
  exit 4
fi
if [ -e "$out.fail" ]; then
  echo "ERROR: The printer failed the job" >&2
  exit 1
fi
if [ -e "$out.reasons" ]; then
  while read -r reason; do echo "STATE: +$reason" >&2; done < "$out.reasons"
  while [ -e "$out.hold" ]; do sleep 0.02; done
fi
if [ $# -ge 6 ]; then cat "$6" > "$out.part-$1"; else cat > "$out.part-$1"; fi
printf '%s' "$3" > "$out.title-$1"
mv "$out.part-$1" "$out.job-$1"
)";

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

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

// Starts a program in the background with its output in log, on the message bus at the
// address `bus` if one is given, ended with the test process however that ends; -1 when it
// cannot be started.
pid_t Spawn(std::vector<std::string> argv, const std::string& log, const std::string& bus = "") {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  if (!bus.empty()) setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

void End(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGCONT);  // a paused process could not end
  kill(pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  pid = -1;
}

bool Ended(pid_t& pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid) return false;
  pid = -1;
  return true;
}

// The user and group the server runs its backend as. cupsd refuses to run one as root, so
// started by root it takes lp, as a machine's own server does; started by anyone else it can
// only be that user, who then owns every job it prints.
struct ServerUser {
  std::string user;
  std::string group;
  std::string systemGroup;  // whose members may administer it
};

std::optional<ServerUser> TheServerUser() {
  if (geteuid() == 0) return ServerUser{"lp", "lp", "root"};
  const passwd* user = getpwuid(geteuid());
  const group* own = getgrgid(getegid());
  if (!user || !own) return std::nullopt;
  return ServerUser{user->pw_name, own->gr_name, own->gr_name};
}

// Where a client tool is: the administration tools are in /usr/sbin, which is not on an
// ordinary user's PATH.
std::string ToolPath(const std::string& tool) {
  for (const char* dir : {"/usr/sbin/", "/usr/bin/"})
    if (access((dir + tool).c_str(), X_OK) == 0) return dir + tool;
  return tool;
}

// A shell command's exit status, with its output in *output.
int Shell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string CupsTestServer::WhyNotOtherKinds() {
  if (access(kPrinterSimulator, X_OK) != 0) return "ippeveprinter not installed (package cups-ipp-utils)";
  if (access("/usr/bin/ipptool", X_OK) != 0) return "ipptool not installed (package cups-ipp-utils)";
  if (access(kMessageBus, X_OK) != 0) return "dbus-daemon not installed (package dbus-daemon)";
  for (const char* tool : {"/usr/bin/pdftotext", "/usr/bin/pdftocairo"})
    if (access(tool, X_OK) != 0) return std::string(tool) + " not installed (package poppler-utils)";
  if (access("/usr/bin/ps2pdf", X_OK) != 0) return "ps2pdf not installed (package ghostscript)";
  if (access("/usr/lib/cups/filter/texttopdf", X_OK) != 0) return "texttopdf not installed (package cups-filters)";
  if (access("/usr/lib/cups/filter/pdftops", X_OK) != 0)
    return "pdftops not installed (package cups-filters-core-drivers)";
  if (access("/usr/share/cups/drv/sample.drv", R_OK) != 0) return "sample.drv not installed (package cups-common)";
  return "";
}

std::string CupsTestServer::WhyNot() {
  if (access(kCupsd, X_OK) != 0) return "cupsd not installed (package cups-daemon)";
  for (const char* tool : {"/usr/sbin/lpadmin", "/usr/bin/lpstat", "/usr/sbin/cupsenable"})
    if (access(tool, X_OK) != 0) return std::string(tool) + " not installed (packages cups-client, cups-bsd)";
  if (!TheServerUser()) return "the user running the tests has no name or group on this machine";
  return "";
}

CupsTestServer::CupsTestServer() {
  std::string pattern = (fs::temp_directory_path() / "quorvale-cups-XXXXXX").string();
  if (mkdtemp(pattern.data())) root_ = pattern;
}

CupsTestServer::~CupsTestServer() {
  Stop();
  StopHelpers();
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
    if (port_ == 0 || attempt > 0) port_ = FreeLoopbackPort();
    if (!WriteConfiguration() || !Launch()) return false;
    if (WaitUntilAnswering()) return true;
    Stop();
  }
  return false;
}

bool CupsTestServer::WriteConfiguration() {
  const fs::path r = root_;
  std::error_code ec;
  // The backend's user (lp when root runs the tests) has to reach the backend and the output;
  // no directory on the way to the backend may be writable by all.
  const std::optional<ServerUser> user = TheServerUser();
  if (!user) {
    error_ = "the user running the tests has no name or group";
    return false;
  }
  for (const char* dir : {"conf", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend", "out"})
    fs::create_directories(r / dir, ec);
  constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
  for (const fs::path& dir : {r, r / "bin", r / "bin/backend", r / "conf"}) fs::permissions(dir, kOpen, ec);
  fs::permissions(r / "out", fs::perms::all, ec);
  for (const char* link : {"daemon", "notifier", "filter"}) {
    if (!fs::exists(r / "bin" / link))
      fs::create_directory_symlink(fs::path(kSystemServerBin) / link, r / "bin" / link, ec);
  }
  // The system's backend for network printers, which the driverless queues print through.
  if (!fs::exists(r / "bin/backend/ipp"))
    fs::create_symlink(fs::path(kSystemServerBin) / "backend/ipp", r / "bin/backend/ipp", ec);
  const std::string listen = "127.0.0.1:" + std::to_string(port_);
  const std::string cupsd = "Listen " + listen + "\nListen " + socket() +
                            "\n"
                            "LogLevel warn\n"
                            "DefaultAuthType None\n"
                            "AccessLogLevel all\n"
                            "Browsing No\n"
                            "WebInterface No\n"
                            "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                            "<Location /admin>\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  const std::string files = "ServerRoot " + (r / "conf").string() + "\nRequestRoot " + (r / "spool").string() +
                            "\nTempDir " + (r / "spool/tmp").string() + "\nCacheDir " + (r / "cache").string() +
                            "\nStateDir " + (r / "state").string() + "\nServerBin " + (r / "bin").string() +
                            "\nAccessLog " + (r / "log/access_log").string() + "\nErrorLog " +
                            (r / "log/error_log").string() + "\nPageLog " + (r / "log/page_log").string() + "\nUser " +
                            user->user + "\nGroup " + user->group + "\nSystemGroup " + user->systemGroup + "\n";
  constexpr fs::perms kReadable =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  constexpr fs::perms kRunnable = kReadable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if (!WriteFile(r / "conf/cupsd.conf", cupsd, kReadable) || !WriteFile(r / "conf/cups-files.conf", files, kReadable) ||
      !WriteFile(r / "bin/backend/record", kBackend, kRunnable)) {
    error_ = "cannot write the server's configuration under " + r.string();
    return false;
  }
  return true;
}

bool CupsTestServer::Launch() {
  // The logs of an earlier start must not speak for this one.
  std::error_code ec;
  for (const char* log : {"log/cupsd.out", "log/error_log"}) fs::remove(root_ / log, ec);
  pid_ =
      Spawn({kCupsd, "-f", "-c", (root_ / "conf/cupsd.conf").string(), "-s", (root_ / "conf/cups-files.conf").string()},
            (root_ / "log/cupsd.out").string());
  if (pid_ < 0) {
    error_ = "fork failed";
    return false;
  }
  return true;
}

// Ready once it answers on its own local socket, whose path no other server has. A server
// that could not have its port (another process took it after it was chosen) goes on running
// on the socket alone, and says so in its error log: the port would then lead to whoever has
// it, so that start has failed.
bool CupsTestServer::WaitUntilAnswering() {
  const auto until = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < until) {
    if (Ended(pid_)) {
      error_ = "cupsd ended at start: " + ReadWhole(root_ / "log/cupsd.out") + ReadWhole(root_ / "log/error_log");
      return false;
    }
    if (Shell("lpstat -h " + socket() + " -r") == 0) {
      if (ReadWhole(root_ / "log/error_log").find("Unable to open listen socket") != std::string::npos) {
        error_ = "cupsd could not listen on port " + std::to_string(port_) + ": " + ReadWhole(root_ / "log/error_log");
        return false;
      }
      if (Answers(port_)) return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  error_ = "cupsd did not answer on port " + std::to_string(port_);
  return false;
}

void CupsTestServer::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void CupsTestServer::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void CupsTestServer::Stop() { End(pid_); }

void CupsTestServer::StopHelpers() {
  for (pid_t& printer : printers_) End(printer);
  printers_.clear();
  End(bus_);
}

bool CupsTestServer::AddQueue(const std::string& queue) {
  std::string output;
  const std::string device = "record:" + (root_ / "out" / queue).string();
  if (Tool("lpadmin", "-p " + queue + " -E -v " + device + " -m raw", &output) != 0) {
    error_ = "lpadmin: " + output;
    return false;
  }
  return true;
}

bool CupsTestServer::AddPostScriptQueue(const std::string& queue) {
  std::string output;
  // Rendered with cairo rather than ghostscript, whose fonts no tool reads back as text; what
  // is printed is the same.
  const std::string device = "record:" + (root_ / "out" / queue).string();
  if (Tool("lpadmin",
           "-p " + queue + " -E -v " + device +
               " -m drv:///sample.drv/generic.ppd -o pdftops-renderer-default=pdftocairo",
           &output) != 0) {
    error_ = "lpadmin: " + output;
    return false;
  }
  return true;
}

bool CupsTestServer::StartMessageBus() {
  if (bus_ > 0) return true;
  const fs::path bus = root_ / "bus";
  bus_ = Spawn({kMessageBus, "--session", "--nofork", "--address=unix:path=" + bus.string()},
               (root_ / "log/bus.out").string());
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists(bus)) {
    if (Ended(bus_) || std::chrono::steady_clock::now() >= until) {
      error_ = "dbus-daemon did not start: " + ReadWhole(root_ / "log/bus.out");
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The simulated printer of a driverless queue, on a port of its own. Unless atItsOwnPace, it
// prints each document at once (through a command that takes it and does nothing), not after
// the pause of several seconds it takes by default to seem like a printer at work. Ready once
// the port answers with this printer's own name; one that could not have its port ends, and
// another port is tried.
bool CupsTestServer::StartSimulatedPrinter(const std::string& queue, const std::string& formats, bool atItsOwnPace,
                                           int* port) {
  const fs::path kept = root_ / "kept" / queue;
  std::error_code ec;
  fs::create_directories(kept, ec);
  for (int attempt = 0; attempt < 3; ++attempt) {
    *port = FreeLoopbackPort();
    const std::string name = "quorvale-" + queue + "-" + std::to_string(*port);
    std::vector<std::string> argv = {kPrinterSimulator, "-n", "localhost", "-p", std::to_string(*port), "-f", formats};
    if (!atItsOwnPace) argv.insert(argv.end(), {"-c", "/bin/true"});
    argv.insert(argv.end(), {"-r", "off", "-k", "-d", kept.string(), name});
    pid_t printer =
        Spawn(argv, (root_ / ("log/printer-" + queue + ".out")).string(), "unix:path=" + (root_ / "bus").string());
    const std::string ask = "ipptool -tv ipp://localhost:" + std::to_string(*port) +
                            "/ipp/print /usr/share/cups/ipptool/get-printer-attributes.test";
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!Ended(printer) && std::chrono::steady_clock::now() < until) {
      std::string answer;
      if (Shell(ask, &answer) == 0 &&
          answer.find("printer-name (nameWithoutLanguage) = " + name + "\n") != std::string::npos) {
        printers_.push_back(printer);
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    End(printer);
  }
  error_ = "ippeveprinter did not start: " + ReadWhole(root_ / ("log/printer-" + queue + ".out"));
  return false;
}

bool CupsTestServer::AddDriverlessQueue(const std::string& queue, const std::string& formats, bool atItsOwnPace) {
  int port = 0;
  if (!StartMessageBus() || !StartSimulatedPrinter(queue, formats, atItsOwnPace, &port)) return false;
  std::string output;
  if (Tool("lpadmin", "-p " + queue + " -E -v ipp://localhost:" + std::to_string(port) + "/ipp/print -m everywhere",
           &output) != 0) {
    error_ = "lpadmin: " + output;
    return false;
  }
  return WaitUntilItTakes(queue, "text/plain");
}

// The server goes on setting a driverless queue up after lpadmin has returned: until then it
// takes only the formats of the printer itself, and refuses a text document.
bool CupsTestServer::WaitUntilItTakes(const std::string& queue, const std::string& format) {
  const std::string ask = "ipptool -tv " + Uri(queue) + " /usr/share/cups/ipptool/get-printer-attributes.test";
  const auto until = std::chrono::steady_clock::now() + 10s;
  std::string answer;
  while (std::chrono::steady_clock::now() < until) {
    Shell(ask, &answer);
    const std::size_t line = answer.find("document-format-supported (");
    const std::size_t from = answer.find(" = ", line);
    if (line != std::string::npos && from != std::string::npos) {
      const std::size_t end = answer.find('\n', from);
      const std::string formats = "," + answer.substr(from + 3, end - from - 3) + ",";
      if (formats.find("," + format + ",") != std::string::npos) return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  error_ = "the queue " + queue + " does not take " + format + ": " + answer;
  return false;
}

std::vector<std::string> CupsTestServer::Kept(const std::string& queue) const {
  // JOB-NAME.pdf for each document, by job number; beside each, JOB-NAME.prn holds what the
  // printer's command made of it.
  std::map<int, std::string> documents;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "kept" / queue, ec)) {
    const fs::path& file = entry.path();
    if (file.extension() == ".prn") continue;
    documents[std::atoi(file.filename().c_str())] = ReadWhole(file);
  }
  std::vector<std::string> kept;
  kept.reserve(documents.size());
  for (auto& [job, bytes] : documents) kept.push_back(std::move(bytes));
  return kept;
}

int CupsTestServer::Tool(const std::string& tool, const std::string& arguments, std::string* output) const {
  return Shell(ToolPath(tool) + " -h " + host() + " " + arguments, output);
}

void CupsTestServer::SetOutOfPaper(const std::string& queue, bool out) {
  const fs::path flag = root_ / "out" / (queue + ".nopaper");
  std::error_code ec;
  if (out) WriteFile(flag, "", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  else fs::remove(flag, ec);
}

bool CupsTestServer::SetFailing(const std::string& queue, bool failing, const std::string& errorPolicy) {
  const fs::path flag = root_ / "out" / (queue + ".fail");
  std::error_code ec;
  if (!failing) return fs::remove(flag, ec), true;
  return WriteFile(flag, "", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read) &&
         Tool("lpadmin", "-p " + queue + " -o printer-error-policy=" + errorPolicy) == 0;
}

void CupsTestServer::SetPrintingReasons(const std::string& queue, const std::vector<std::string>& reasons) {
  std::string lines;
  for (const std::string& reason : reasons) lines += reason + "\n";
  WriteFile(root_ / "out" / (queue + ".reasons"), lines,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

void CupsTestServer::HoldJobs(const std::string& queue, bool hold) {
  const fs::path flag = root_ / "out" / (queue + ".hold");
  std::error_code ec;
  if (hold) WriteFile(flag, "", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  else fs::remove(flag, ec);
}

std::map<int, CupsTestServer::PrintedJob> CupsTestServer::Printed(const std::string& queue) const {
  std::map<int, PrintedJob> jobs;
  const std::string prefix = queue + ".job-";
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "out", ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const int job = std::stoi(name.substr(prefix.size()));
    jobs[job] = {ReadWhole(root_ / "out" / (queue + ".title-" + std::to_string(job))), ReadWhole(entry.path())};
  }
  return jobs;
}

bool CupsTestServer::WaitForPrinted(const std::string& queue, std::size_t count,
                                    std::chrono::milliseconds deadline) const {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (Printed(queue).size() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string CupsTestServer::PendingJobs(const std::string& queue) const {
  std::string output;
  Tool("lpstat", "-W not-completed -o " + queue, &output);
  return output;
}

std::string CupsTestServer::QueueReport(const std::string& queue) const {
  std::string output;
  Tool("lpstat", "-l -p " + queue, &output);
  return output;
}

std::size_t CupsTestServer::Requests() const {
  const std::string log = ReadWhole(root_ / "log/access_log");
  std::size_t lines = 0;
  for (char c : log) lines += c == '\n';
  return lines;
}

std::string PrintedText(const std::string& document) {
  char pattern[] = "/tmp/quorvale-text-XXXXXX";
  if (!mkdtemp(pattern)) return "";
  const fs::path dir = pattern;
  const fs::path in = dir / "in", pdf = dir / "pages.pdf";
  std::string text;
  if (WriteFile(in, document, fs::perms::owner_read | fs::perms::owner_write)) {
    // The PDFs that the server makes carry no map from their glyphs back to characters;
    // cairo writes one. PostScript goes through ghostscript to a PDF first.
    const std::string toPdf = document.starts_with("%!") ? "ps2pdf " + in.string() + " " + pdf.string()
                                                         : "pdftocairo -pdf " + in.string() + " " + pdf.string();
    if (Shell(toPdf) == 0 && Shell("pdftotext -layout " + pdf.string() + " " + (dir / "out.txt").string()) == 0)
      text = ReadWhole(dir / "out.txt");
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return text;
}

}  // namespace quorvale::testing
