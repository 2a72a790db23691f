#include "matrix/matrix_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "matrix/picture_compare.h"
#include "terminal/tmux_session.h"

namespace quorvale::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool OnPath(const std::string& tool) {
  return RunArgv({"sh", "-c", "command -v " + ShellQuoted(tool)}, false).status == 0;
}

// The program as a user starts it, with the terminal's settings recorded before and after and its
// exit status; the shell then waits, so that the window keeps what the program left (having read
// the first key typed after the end where the options ask for it: its bytes up to a second
// apart, as a terminal may write an Esc prefix and its key separately).
std::string ProgramLine(const fs::path& work, const MatrixOptions& options) {
  const std::string d = ShellQuoted(work.string());
  const std::string program = options.keepOutput ? "script -q -e -c " + ShellQuoted(QUORVALE_BINARY) + " .output"
                                                 : ShellQuoted(QUORVALE_BINARY);
  const std::string after =
      options.readKeysAfterEnd
          ? "stty raw -echo min 2 time 10; dd bs=64 count=1 of=.keys.new 2>/dev/null; mv .keys.new .keys; "
          : "";
  // It starts once the window is up and has the focus (VTE, for one, sets up its side of the
  // terminal a moment after it has started the shell).
  return "cd " + d + " && while [ ! -e .go ]; do sleep 0.05; done; sleep 0.3; " + options.before +
         "stty -g >.stty.before; " + program +
         "; s=$?; stty -g >.stty.after; echo $s >.status.new; mv .status.new .status; " + after + "exec sleep 600";
}

// The printer window's loop: each NAME.screen that appears is written out once and renamed.
std::string PrinterLine(const fs::path& printer) {
  return "cd " + ShellQuoted(printer.string()) +
         " && stty -echo; while :; do for f in *.screen; do if [ -e \"$f\" ]; then cat \"$f\"; mv \"$f\" \"$f.shown\"; "
         "fi; done; sleep 0.05; done";
}

}  // namespace

std::string MissingForMatrix(const Emulator& emulator) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!OnPath(tool)) return std::string("skipped: ") + tool + " not installed";
  if (!PictureToolsAvailable()) return "skipped: imagemagick not installed";
  for (const std::string& tool : emulator.tools)
    if (!OnPath(tool)) return "skipped: " + emulator.name + " not installed (" + tool + ")";
  return {};
}

MatrixRun::MatrixRun(const Emulator& emulator, MatrixOptions options)
    : name_(emulator.name),
      options_(std::move(options)),
      pictures_(fs::path(QUORVALE_BINARY).parent_path() / "matrix" / emulator.name) {
  std::error_code ec;
  fs::remove_all(pictures_, ec);
  printer_ = pictures_ / "printer";
  fs::create_directories(printer_);
  private_ = work_.path().parent_path() / (work_.path().filename().string() + "-emulators");
  fs::create_directories(private_);
  program_ = std::make_unique<EmulatorWindow>(emulator, private_, "program", ProgramLine(work_.path(), options_));
  printer_window_ = std::make_unique<EmulatorWindow>(emulator, private_, "printer", PrinterLine(printer_));
  if (program_->failure().empty()) std::ofstream(work_.path() / ".go") << "";
}

MatrixRun::~MatrixRun() {
  printer_window_.reset();
  program_.reset();
  std::error_code ec;
  // The emulators' logs stay beside the pictures.
  for (const auto& entry : fs::directory_iterator(private_, ec))
    if (entry.path().extension() == ".log")
      fs::copy_file(entry.path(), pictures_ / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  RemoveUnlessTestFailed(private_);
}

std::string MatrixRun::failure() const {
  if (!program_->failure().empty()) return program_->failure();
  return printer_window_->failure();
}

fs::path MatrixRun::Expected(const std::string& step, const std::string& fixture, std::optional<CursorCell> cursor) {
  const std::string bytes = PrintedScreen(fixture, cursor, options_.charset);
  if (bytes.empty()) return {};
  const std::string base = std::to_string(++printed_) + "-" + step;
  fs::path expected = pictures_ / (step + "-expected.png");
  const fs::path previous = pictures_ / (step + "-expected-previous.png");
  // The window as it was, so that a terminal that shows output late (mosh sends its frames
  // over the network) is not taken as drawn before its picture has changed at all.
  printer_window_->Picture(previous);
  { std::ofstream(printer_ / (base + ".tmp"), std::ios::binary) << bytes; }
  fs::rename(printer_ / (base + ".tmp"), printer_ / (base + ".screen"));
  if (!TmuxSession::WaitUntil([&] { return fs::exists(printer_ / (base + ".screen.shown")); }, 10s)) return {};
  // Written; drawn once the picture has changed (where the screen differs from the last one)
  // and stops changing. A VTE terminal on a busy machine can take seconds to draw it.
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(100ms);
    printer_window_->Picture(expected);
    if (ComparePictures(previous, expected).pixels != 0) break;
  }
  fs::copy_file(expected, previous, fs::copy_options::overwrite_existing);
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(100ms);
    printer_window_->Picture(expected);
    if (ComparePictures(previous, expected).pixels == 0) break;
    fs::copy_file(expected, previous, fs::copy_options::overwrite_existing);
  }
  std::error_code ec;
  fs::remove(previous, ec);
  return expected;
}

bool MatrixRun::ExpectLooksLike(const std::string& step, const std::string& fixture, std::optional<CursorCell> cursor) {
  const fs::path expected = Expected(step, fixture, cursor);
  if (expected.empty()) {
    ADD_FAILURE() << name_ << ": the expected screen for " << step << " was not drawn";
    return false;
  }
  const fs::path shown = pictures_ / (step + "-shown.png");
  const fs::path difference = pictures_ / (step + "-difference.png");
  const auto [width, height] = program_->Size();
  // A cell is at most this large (the window also has a border or padding).
  const int cellWidth = width / 80 + 2, cellHeight = height / 25 + 2;
  PictureDifference d;
  const auto end = std::chrono::steady_clock::now() + 8s;
  while (std::chrono::steady_clock::now() < end) {
    if (program_->Picture(shown)) {
      d = ComparePictures(expected, shown);
      if (d.pixels == 0) return true;
      if (cursor && d.pixels > 0 && d.width <= cellWidth && d.height <= cellHeight) return true;
    }
    std::this_thread::sleep_for(100ms);
  }
  ComparePictures(expected, shown, difference);
  ADD_FAILURE() << name_ << ": the " << step << " screen does not look as expected: " << d.pixels
                << " pixels differ, in the box " << d.width << "x" << d.height << "+" << d.x << "+" << d.y
                << "\n  shown:      " << shown.string() << "\n  expected:   " << expected.string()
                << "\n  difference: " << difference.string();
  return false;
}

bool MatrixRun::StaysStill(const std::string& step) {
  const fs::path first = pictures_ / (step + "-first.png");
  const fs::path later = pictures_ / (step + "-later.png");
  const fs::path difference = pictures_ / (step + "-difference.png");
  if (!program_->Picture(first)) return false;
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(200ms);
    program_->Picture(later);
    const PictureDifference d = ComparePictures(first, later, difference);
    if (d.pixels != 0) {
      ADD_FAILURE() << name_ << ": the window changes by itself at " << step << " (" << d.pixels
                    << " pixels, in the box " << d.width << "x" << d.height << "+" << d.x << "+" << d.y
                    << ")\n  first: " << first.string() << "\n  later: " << later.string()
                    << "\n  difference: " << difference.string();
      return false;
    }
  }
  return true;
}

int MatrixRun::ExitStatus() const {
  std::string status;
  TmuxSession::WaitUntil(
      [&] {
        std::ifstream in(work_.path() / ".status");
        return static_cast<bool>(in >> status);
      },
      10s);
  return status.empty() ? -1 : std::stoi(status);
}

std::string MatrixRun::output() const {
  std::ifstream in(work_.path() / ".output", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string MatrixRun::KeysAfterEnd() const {
  std::string keys;
  TmuxSession::WaitUntil(
      [&] {
        std::ifstream in(work_.path() / ".keys", std::ios::binary);
        if (!in) return false;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        keys = bytes.str();
        return true;
      },
      5s);
  return keys;
}

}  // namespace quorvale::testing
