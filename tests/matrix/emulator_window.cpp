/*
 * Starts one terminal emulator on a display of its own and drives its window with outside X tools.
 * The constructor goes in strict order: display, emulator process, window search, focus. If the
 * display or the window is missing, it leaves a message in failure_ and returns early, so
 * failure() has to be read before the window is used. The id found by the search stays in window_,
 * at which pictures and size queries are aimed.
 */
#include "matrix/emulator_window.h"

#include <thread>

#include "terminal/tmux_session.h"

namespace quorvale::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Ran RunOnDisplay(const std::string& display, const std::vector<std::string>& argv) {
  std::string line = "DISPLAY=" + ShellQuoted(display) + " exec";
  for (const std::string& a : argv) line += " " + ShellQuoted(a);
  // Errors are folded into the output, so callers that parse it must expect messages there.
  const CommandOutput out = RunArgv({"sh", "-c", line + " 2>&1"});
  return Ran{out.status, out.out};
}

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

EmulatorWindow::EmulatorWindow(const Emulator& emulator, const fs::path& directory, const std::string& name,
                               const std::string& command)
    : log_(directory / (name + ".log")), server_(directory, name) {
  if (server_.display().empty()) {
    failure_ = "Xvfb did not start (see " + (directory / ("xvfb-" + name + ".log")).string() + ")";
    return;
  }
  const fs::path config = directory / (name + "-home");
  fs::create_directories(config);
  const std::string title = "quorvale-" + name;
  emulator_ = std::make_unique<BackgroundProcess>(emulator.launch(config, title, command),
                                                  EmulatorEnvironment(emulator, server_.display(), config), log_);
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (window_.empty() && std::chrono::steady_clock::now() < end) {
    // The pattern is anchored at both ends; a suffix such as konsole's ".*" lets the title run on.
    // With several matches the first id is taken.
    window_ = FirstLine(Xdotool({"search", "--onlyvisible", "--name", "^" + title + emulator.titleSuffix + "$"}));
    // An error text from xdotool arrives in the same string, so anything but digits is dropped and
    // the search goes on until the deadline.
    if (window_.find_first_not_of("0123456789") != std::string::npos) window_.clear();
    if (window_.empty()) std::this_thread::sleep_for(50ms);
  }
  if (window_.empty()) {
    failure_ = emulator.name + " showed no window titled " + title + " (see " + log_.string() + ")";
    return;
  }
  // No window manager: the focus is given as one would, so that the keys go there.
  Xdotool({"windowfocus", window_});
}

EmulatorWindow::~EmulatorWindow() {
  // The emulator before its display, so that it does not linger on a lost connection.
  if (emulator_) emulator_->Stop();
}

std::string EmulatorWindow::Xdotool(std::vector<std::string> args) const {
  args.insert(args.begin(), "xdotool");
  return RunOnDisplay(server_.display(), args).out;
}

// No window is named, so the key goes to whatever has the focus, which the constructor set.
void EmulatorWindow::Key(const std::string& name) const { Xdotool({"key", "--delay", "30", name}); }

void EmulatorWindow::Type(const std::string& text) const { Xdotool({"type", "--delay", "40", text}); }

bool EmulatorWindow::Picture(const fs::path& png) const {
  return RunOnDisplay(server_.display(), {"import", "-window", window_, "png:" + png.string()}).status == 0;
}

std::pair<int, int> EmulatorWindow::Size() const {
  const std::string out = Xdotool({"getwindowgeometry", "--shell", window_});
  auto value = [&](const std::string& key) {
    const auto at = out.find(key + "=");
    // atoi stops at the line end: "WIDTH=640" followed by "HEIGHT=400" gives 640 and 400. A
    // missing key gives 0.
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + key.size() + 1);
  };
  return {value("WIDTH"), value("HEIGHT")};
}

}  // namespace quorvale::testing
