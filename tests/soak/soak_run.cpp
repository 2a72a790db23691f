/*
 * Plays one random run of the program from start to end and collects every broken rule as a line
 * of text rather than stopping at the first. Go draws the devices and the mode, then starts the
 * program; whenever the program would wait for ever, the terminal calls back into Refill, which
 * checks the screen, counts what it shows and feeds the next batch. Once the run's keys are used
 * up Refill returns false, the input ends, and Go inspects the last screen, the files and the
 * printed bytes. All draws come from one generator in a fixed order, so adding, removing or moving
 * a draw changes what every seed replays.
 */
#include "soak/soak_run.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>
#include <system_error>

#include "app/program.h"
#include "soak/screen_invariants.h"
#include "soak/soak_file_system.h"
#include "soak/soak_input.h"
#include "soak/soak_random.h"
#include "soak/soak_terminal.h"
#include "support/fake_printer.h"
#include "support/temp_dir.h"

namespace quorvale::testing {

namespace {

// A fault in the screen tends to show again at every later wait, so a run keeps its first twelve
// faults and Fault drops the rest.
constexpr std::size_t kMaxFaultsPerRun = 12;

const char* MenuStateName(MenuState s) {
  switch (s) {
    case MenuState::BeginItem: return "Begin";
    case MenuState::ExitItem: return "Exit item";
    case MenuState::ViewItem: return "View";
    case MenuState::PrintItem: return "Print";
    case MenuState::OutputItem: return "Output";
    case MenuState::ExitTitle: return "Exit title";
  }
  return "?";
}

// At least two digits: 10 gives "0A" and 256 gives "100". The buffer has room for seven digits and
// the closing zero.
std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Input as a person reads it in a trace: printable ASCII as it is, everything else by number.
std::string Describe(const Keystroke& k) {
  switch (k.kind) {
    case Keystroke::Kind::Character:
      // Space and '<' go by number too, as <20> and <3C>, because the trace puts a space before
      // each key and '<' opens a numbered one.
      if (k.code >= 33 && k.code <= 126 && k.code != '<') return std::string(1, static_cast<char>(k.code));
      return "<" + Hex(k.code) + ">";
    case Keystroke::Kind::Extended: return "<0:" + std::to_string(k.code) + ">";
    case Keystroke::Kind::Discarded: return "<discarded>";
    case Keystroke::Kind::Break: return "<break>";
  }
  return "?";
}

// A quote or backslash within the bytes is written as \x22 or \x5C, so it can't be taken for the
// closing quote or the start of an escape.
std::string Describe(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    // Where char is signed, byte 0xE9 would reach Hex as a huge unsigned number; the cast keeps it
    // at E9.
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 32 && b <= 126 && b != '"' && b != '\\') out += ch;
    else out += "\\x" + Hex(b);
  }
  return out + "\"";
}

// The printer for a run: mostly a good one; otherwise one that refuses the connection, or
// fails at some byte once, every so many bytes, or for good, with any of the answers a
// device gives.
void PlanPrinter(SoakRandom& r, FakePrinter& printer) {
  // In 65 runs of 100 the printer stays as constructed. Go takes a printer with no onWrite and an
  // openResult of 0 for a good one, so every path below must set one of them.
  if (r.Chance(6500)) return;
  static const std::vector<int> kStatus = {-ENOTTY, 0x18, 0x38, 0x08, 0x10, 0x00};
  printer.status = r.Pick(kStatus);
  // 15 in 100 of the bad printers refuse the connection, about 5 in 100 of all runs. They need no
  // onWrite.
  if (r.Chance(1500)) {
    static const std::vector<int> kOpen = {-ENODEV, -EBUSY, -ENOSPC, -EACCES, -EIO, -ENOENT};
    printer.openResult = r.Pick(kOpen);
    return;
  }
  static const std::vector<int> kWrite = {-EIO, -ENOSPC, 0, -ENODEV, -EPIPE, -EBUSY, -EINVAL};
  const int answer = r.Pick(kWrite);
  const std::size_t first = r.Below(3000);
  const std::size_t period = r.Chance(5000) ? 0 : 1 + r.Below(400);  // 0: from then on
  const bool once = r.Chance(3000);
  // Captured by value, since the printer calls this long after the locals are gone. 1 lets the
  // byte through. With first 100 and period 40, bytes 100, 140 and 180 get the answer; with once,
  // byte 100 alone does, whatever the period.
  printer.onWrite = [answer, first, period, once](std::size_t index, std::uint8_t) {
    if (index < first) return 1;
    if (once) return index == first ? answer : 1;
    if (period == 0) return answer;
    return (index - first) % period == 0 ? answer : 1;
  };
}

// Tells how the run ended from its last screen alone. An error report wins over everything, then a
// break over a farewell, as an earlier text may still stand on the screen; with none of them the
// input ran out.
SoakEnd EndOnScreen(const Screen& screen) {
  bool breakShown = false, farewell = false;
  for (int row = 1; row <= kRows; ++row) {
    const std::string text = screen.RowText(row);
    if (text.find("Unexpected error code") != std::string::npos ||
        text.find(" in line 0 of module QUORVALE") != std::string::npos)
      return SoakEnd::ErrorReport;
    if (text.find("*Break*") != std::string::npos) breakShown = true;
    if (text.find("Thank you for joining Quorvale") != std::string::npos) farewell = true;
  }
  return breakShown ? SoakEnd::Break : farewell ? SoakEnd::Farewell : SoakEnd::InputEnded;
}

// One wait can count for several places, for instance a form field in a small window with the
// function-key line on.
void CountPlaces(const Screen& screen, const Terminal& terminal, SoakWait wait,
                 std::array<long, kSoakPlaces>& waitsAt) {
  std::string shown;
  // The line break between rows keeps a text from matching across the end of one row and the start
  // of the next.
  for (int row = 1; row <= kRows; ++row) shown += screen.RowText(row) + '\n';
  auto shows = [&](std::string_view text) { return shown.find(text) != std::string::npos; };
  auto count = [&](SoakPlace place, bool there) {
    if (there) ++waitsAt[static_cast<std::size_t>(place)];
  };
  // Most texts count only together with the kind of wait that belongs to them. The last three
  // places count at either kind.
  const bool entry = wait == SoakWait::LineEntry;
  count(SoakPlace::FormField, entry && shows(" Entering Info "));
  count(SoakPlace::ClosingQuestion, !entry && shows("Does the above information look correct?"));
  count(SoakPlace::LastNameMissing, !entry && shows("You MUST enter a LAST name!"));
  count(SoakPlace::ViewerPage, !entry && shows("Press any key to continue."));
  count(SoakPlace::FileListingPause, !entry && shows("[PAUSE]"));
  count(SoakPlace::PrinterPrompt, entry && (shows("Please check that the printer is on, and press Enter.") ||
                                            shows("Please put paper in the printer and press Enter.")));
  count(SoakPlace::RedoFromStart, entry && shows("Redo from start"));
  count(SoakPlace::FunctionKeyLine, screen.functionKeyLine());
  count(SoakPlace::LastKey, WaitsForLastKey(screen));
  count(SoakPlace::SmallWindow, terminal.columns() < kCols || terminal.rows() < kRows);
}

// The comparison is exact, so "SMITH.app" is a fault, while a bare ".APP" passes.
bool NameTheProgramWrites(const std::string& name) {
  return name == "QUORVALE.NA" || (name.size() >= 4 && name.compare(name.size() - 4, 4, ".APP") == 0);
}

// Serves for one run: the result and the generator's position build up in it, so Go is called once
// for each object.
class Run {
 public:
  Run(std::uint64_t seed, std::ostream* trace) : r_(seed), trace_(trace) {}

  SoakRunResult Go(const std::filesystem::path& directory);

 private:
  void Fault(std::string text) {
    if (result_.faults.size() < kMaxFaultsPerRun) result_.faults.push_back(std::move(text));
  }
  // The model's invariants, and the terminal showing the model.
  void CheckScreen(const SoakTerminal& terminal, const Screen& screen, SoakMoment moment, const char* when) {
    // Refill checks before it counts the new batch, so the number is that of the last batch fed,
    // the one that led to this screen; the first wait says batch 0.
    const std::string at = std::string(when) + " (batch " + std::to_string(result_.batches) + "): ";
    for (std::string& fault : ScreenFaults(screen, moment)) Fault(at + fault);
    for (std::string& fault : terminal.picture().Differences(screen, moment == SoakMoment::RunEnded)) Fault(at + fault);
  }
  bool Refill(SoakTerminal& terminal, Program& program);
  void CheckDirectory(const std::filesystem::path& directory, const SoakFileSystem& fs);
  void CheckOutput(const std::filesystem::path& directory, const FakePrinter& printer, bool goodPrinter);

  SoakRandom r_;
  std::ostream* trace_;
  SoakRunResult result_;
  // Compared before a batch is drawn, never within one, so a run may exceed it by part of a batch.
  long keyCap_ = 0;
};

SoakRunResult Run::Go(const std::filesystem::path& directory) {
  // Repeated entries are the weights: keystrokes and terminal bytes get four runs in ten each,
  // piped input two.
  static const SoakMode kModes[] = {SoakMode::Keystrokes,    SoakMode::Keystrokes,    SoakMode::Keystrokes,
                                    SoakMode::Keystrokes,    SoakMode::TerminalBytes, SoakMode::TerminalBytes,
                                    SoakMode::TerminalBytes, SoakMode::TerminalBytes, SoakMode::Piped,
                                    SoakMode::Piped};
  result_.mode = kModes[r_.Below(std::size(kModes))];
  // Most runs may go on for long; some are cut short, so that the input ends anywhere.
  keyCap_ = r_.Chance(2500) ? r_.Between(1, 200) : r_.Between(200, 4000);
  const bool screen = r_.Chance(9000);

  SoakFileSystem fs;
  // Starts at 1 to leave out value 0, so 15 runs in 100 draw one of the numbered faults.
  if (r_.Chance(1500)) fs.fault = static_cast<SoakFileSystem::Fault>(r_.Between(1, SoakFileSystem::kFaultKinds - 1));
  FakePrinter printer;
  PlanPrinter(r_, printer);
  SoakTerminal terminal(result_.mode != SoakMode::Piped, screen);
  // Some runs in a terminal of an eight-bit character set, or of ASCII alone.
  const Charset charset = r_.Chance(2500) ? (r_.Chance(5000) ? Charset::Latin1 : Charset::Ascii) : Charset::Utf8;
  // Set before the program starts, so that the terminal and the picture of it agree from the first
  // frame on.
  terminal.UseCharset(charset);
  if (trace_)
    *trace_ << "run: " << SoakModeName(result_.mode) << ", output " << (screen ? "the screen" : "not the screen")
            << ", character set " << static_cast<int>(charset) << ", up to " << keyCap_ << " keys, file fault "
            << static_cast<int>(fs.fault) << ", printer status " << printer.status << " open " << printer.openResult
            << (printer.onWrite ? " failing" : "") << "\n";

  // The working directory belongs to the whole process, so two runs can't share a process at the
  // same time. The program's relative file names land in the run's directory.
  const std::filesystem::path outer = std::filesystem::current_path();
  std::filesystem::create_directory(directory);
  std::filesystem::current_path(directory);
  // Stays false when an exception ends the run; the exit status is then still -1 and isn't judged.
  bool ended = false;
  try {
    Program program(terminal, fs, printer);
    terminal.refill = [&] { return Refill(terminal, program); };
    result_.exitStatus = program.Run();
    ended = true;
    // The callback refers to the program, which is gone after this block.
    terminal.refill = nullptr;
    CheckScreen(terminal, program.console().screen(), SoakMoment::RunEnded, "at the end");
    result_.end = EndOnScreen(program.console().screen());
    if (terminal.restores() == 0) Fault("the run ended without restoring the terminal");
  } catch (const SoakStuck&) {
    // SoakStuck has no base class, so the handler for std::exception would not catch it.
    Fault("the program polled an empty terminal " + std::to_string(SoakTerminal::kStuckPolls) +
          " times without waiting for input");
  } catch (const std::exception& e) {
    Fault(std::string("an exception left the program: ") + e.what());
  } catch (...) {
    Fault("an unknown exception left the program");
  }
  // Reached after an exception as well, since all are caught above. The old directory must be back
  // before the checks, which use the path as the caller gave it, and before the run's directory is
  // removed.
  std::filesystem::current_path(outer);

  for (const std::string& odd : terminal.picture().oddities()) Fault("the terminal received " + odd);
  // 0, or 1 exactly when an error report ended the run.
  if (ended && result_.exitStatus != (result_.end == SoakEnd::ErrorReport ? 1 : 0))
    Fault("exit status " + std::to_string(result_.exitStatus) + " after a run that ended by " +
          SoakEndName(result_.end));
  for (const std::string& name : fs.namesAsked)
    if (!NameTheProgramWrites(name)) Fault("the program asked for the file \"" + name + "\"");
  for (const std::string& name : fs.outside) Fault("the program asked for a file outside its directory: " + name);
  CheckDirectory(directory, fs);
  // A failing disk or printer may rightly leave partial output, so contents are compared only when
  // no file fault was drawn, and the listing only when the printer was good.
  if (fs.fault == SoakFileSystem::Fault::None)
    CheckOutput(directory, printer, !printer.onWrite && printer.openResult == 0);
  // With an error code a failed removal doesn't throw, and the run's result still gets back to the
  // caller.
  std::error_code ec;
  std::filesystem::remove_all(directory, ec);

  result_.frames = terminal.frames();
  result_.filesCreated = fs.filesCreated;
  result_.fileBytes = fs.bytesWritten;
  result_.printedBytes = static_cast<long>(printer.printed.size());
  return result_;
}

// The program waits for input: the screen must be sound; then the next batch, unless the
// run's keys are used up (then the input ends).
bool Run::Refill(SoakTerminal& terminal, Program& program) {
  // Runs inside program.Run(), called from the terminal's WaitForInput, so the screen is the one
  // the program is waiting on.
  const Screen& screen = program.console().screen();
  const SoakWait wait = screen.cursorShape() != CursorShape::Hidden ? SoakWait::LineEntry
                        : screen.RowText(20).find("Does the above information look correct?") != std::string::npos
                            ? SoakWait::Question
                            : SoakWait::Other;
  // Comes before the key limit is tested, so the last wait, which gets no batch, is checked and
  // counted too.
  CheckScreen(terminal, screen, wait == SoakWait::LineEntry ? SoakMoment::LineEntry : SoakMoment::OtherWait, "waiting");
  CountPlaces(screen, terminal, wait, result_.waitsAt);
  // With a limit of 200, a run at 199 keys still gets a whole batch; if that brings 30 keys, the
  // input ends at the next wait with 229.
  if (result_.keys >= keyCap_) {
    if (trace_) *trace_ << "input ends" << std::endl;
    return false;
  }
  ++result_.batches;
  if (trace_)
    *trace_ << "batch " << result_.batches << " ("
            << (wait == SoakWait::LineEntry  ? "line entry"
                : wait == SoakWait::Question ? "question"
                                             : "other wait")
            << ", menu " << MenuStateName(program.menu().state()) << "):";

  // The window changes size now and then; the next frame repaints.
  if (result_.mode != SoakMode::Piped && r_.Chance(80)) {
    const bool full = r_.Chance(5000);
    // Zero columns or rows may be drawn as well. The full size comes up half the time, so that a
    // small window doesn't last for the rest of the run.
    const int columns = full ? kCols : r_.Between(0, 200), rows = full ? kRows : r_.Between(0, 60);
    terminal.Resize(columns, rows);
    if (trace_) *trace_ << " [size " << columns << "x" << rows << "]";
  }

  switch (result_.mode) {
    case SoakMode::Keystrokes: {
      const std::vector<Keystroke> keys = KeystrokeBatch(r_, wait, program.menu().state());
      // These go past the terminal into the console's own queue, so WaitForInput reports input
      // although no bytes are pending.
      for (const Keystroke& k : keys) program.console().TypeAhead(k);
      result_.keys += static_cast<long>(keys.size());
      if (trace_)
        for (const Keystroke& k : keys) *trace_ << " " << Describe(k);
      break;
    }
    case SoakMode::TerminalBytes: {
      const TerminalBytes batch = TerminalBytesBatch(r_, wait, program.menu().state());
      // The break is raised first, so it is already there when the program reads the bytes of this
      // batch.
      if (batch.breakRequest) terminal.RaiseBreak();
      for (const std::string& read : batch.reads) terminal.Type(read);
      // Not the number of bytes: an escape sequence of several bytes counts as one key towards the
      // limit.
      result_.keys += batch.keys;
      if (trace_) {
        if (batch.breakRequest) *trace_ << " SIGINT";
        for (const std::string& read : batch.reads) *trace_ << " " << Describe(read);
      }
      break;
    }
    case SoakMode::Piped: {
      const std::string bytes = PipedBytesBatch(r_, wait);
      terminal.Type(bytes);
      result_.keys += static_cast<long>(bytes.size());
      if (trace_) *trace_ << " " << Describe(bytes);
      break;
    }
  }
  if (trace_) *trace_ << std::endl;  // all of it, should the program die on this batch
  return true;
}

// Only the program's own files may be in its directory, each of them a plain file under a
// name it asked for.
void Run::CheckDirectory(const std::filesystem::path& directory, const SoakFileSystem& fs) {
  // A directory that can't be opened gives an empty loop and sets ec, which is reported below.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file()) Fault("not a plain file in the directory: " + name);
    if (!fs.namesAsked.count(name)) Fault("a file the program never asked for: " + name);
  }
  if (ec) Fault("cannot list the run's directory: " + ec.message());
}

// Whatever the input did, what reaches a sound disk or printer is whole: nothing typed can
// interrupt writing a file or printing the listing.
void Run::CheckOutput(const std::filesystem::path& directory, const FakePrinter& printer, bool goodPrinter) {
  // Read once, at the first call, and kept for all later runs of the process.
  static const std::string kEchoFile = ReadFileBytes(std::string(QUORVALE_FIXTURES) + "/QUORVALE.NA.expected");
  static const std::string kListing = ReadFileBytes(std::string(QUORVALE_FIXTURES) + "/printed_listing.expected");
  std::error_code ec;
  // A listing error is not reported here, because CheckDirectory has just gone through the same
  // directory.
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = ReadFileBytes(entry.path());
    if (name == "QUORVALE.NA") {
      if (bytes != kEchoFile) Fault("QUORVALE.NA is not the echo list (" + std::to_string(bytes.size()) + " bytes)");
      continue;
    }
    std::size_t lines = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
    // Whole means 19 line ends, the title at the very start and a line end as the last two bytes.
    // A stray "X" after the 19th line end fails only the last test. The size is tested before the
    // subtraction, which would wrap round for a file of 0 or 1 bytes.
    if (lines != 19 || bytes.rfind("Quorvale Application for ", 0) != 0 || bytes.size() < 2 ||
        bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
      Fault(name + " is no whole application (" + std::to_string(lines) + " lines, " + std::to_string(bytes.size()) +
            " bytes)");
  }
  if (!goodPrinter) return;
  // Any number of listings may have been printed, none included. If a listing had 500 bytes, 1200
  // would fail here at once, and 1000 would pass only if both halves matched. The expected listing
  // must not be empty, as its size is the divisor.
  bool whole = printer.printed.size() % kListing.size() == 0;
  for (std::size_t at = 0; whole && at < printer.printed.size(); at += kListing.size())
    whole = printer.printed.compare(at, kListing.size(), kListing) == 0;
  if (!whole) Fault("the printer got " + std::to_string(printer.printed.size()) + " bytes that are no whole listings");
}

}  // namespace

// The test calls this with every index below kSoakModes cast to the enum, so a new mode needs a
// case here and a higher count; without the case it prints as "?".
const char* SoakModeName(SoakMode mode) {
  switch (mode) {
    case SoakMode::Keystrokes: return "keystrokes";
    case SoakMode::TerminalBytes: return "terminal bytes";
    case SoakMode::Piped: return "piped input";
  }
  return "?";
}

const char* SoakEndName(SoakEnd end) {
  switch (end) {
    case SoakEnd::Farewell: return "farewell";
    case SoakEnd::Break: return "break";
    case SoakEnd::ErrorReport: return "error report";
    case SoakEnd::InputEnded: return "end of input";
  }
  return "?";
}

// The values also index waitsAt, so the enumerators must run from 0 without gaps and number
// kSoakPlaces. A new place needs a count in CountPlaces too, or the test's check of its reach
// fails.
const char* SoakPlaceName(SoakPlace place) {
  switch (place) {
    case SoakPlace::FormField: return "form field";
    case SoakPlace::ClosingQuestion: return "closing question";
    case SoakPlace::LastNameMissing: return "last name missing";
    case SoakPlace::ViewerPage: return "viewer page";
    case SoakPlace::FileListingPause: return "file listing pause";
    case SoakPlace::PrinterPrompt: return "printer prompt";
    case SoakPlace::RedoFromStart: return "redo from start";
    case SoakPlace::FunctionKeyLine: return "function-key line";
    case SoakPlace::LastKey: return "last key";
    case SoakPlace::SmallWindow: return "small window";
  }
  return "?";
}

// A new Run for each call, so nothing carries over from one seed to the next and a run replayed
// alone draws the same input.
SoakRunResult RunSoakOnce(std::uint64_t seed, const std::filesystem::path& directory, std::ostream* trace) {
  return Run(seed, trace).Go(directory);
}

}  // namespace quorvale::testing
