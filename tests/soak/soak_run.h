// One run of the soak: the whole program in-process, from its start until it ends, on random
// input of one kind, with devices that may fail, in a directory of its own. Everything about
// the run follows from its seed, so a run that fails can be replayed alone.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace quorvale::testing {

enum class SoakMode {
  Keystrokes,     // keystrokes straight into the keyboard queue
  TerminalBytes,  // raw terminal bytes through the key decoder
  Piped,          // standard input is a file or pipe: every byte is a key
};
inline constexpr int kSoakModes = 3;

enum class SoakEnd { Farewell, Break, ErrorReport, InputEnded };
inline constexpr int kSoakEnds = 4;

// Places in the program that a wait can show, counted so that the soak can tell it went there.
enum class SoakPlace {
  FormField,        // a field of the applicant form
  ClosingQuestion,  // "Does the above information look correct?"
  LastNameMissing,
  ViewerPage,
  FileListingPause,  // "Creating File ... [PAUSE]"
  PrinterPrompt,     // the trap asks for the printer or for paper
  RedoFromStart,
  FunctionKeyLine,
  LastKey,  // "Hit any key to return to system"
  SmallWindow,
};
inline constexpr int kSoakPlaces = 10;

const char* SoakModeName(SoakMode mode);
const char* SoakEndName(SoakEnd end);
const char* SoakPlaceName(SoakPlace place);

struct SoakRunResult {
  SoakMode mode = SoakMode::Keystrokes;
  SoakEnd end = SoakEnd::InputEnded;
  int exitStatus = -1;
  long keys = 0;     // keys fed (a terminal sequence counts as one)
  long batches = 0;  // times the program waited and was given more
  std::uint64_t frames = 0;
  long filesCreated = 0;
  long fileBytes = 0;
  long printedBytes = 0;
  std::array<long, kSoakPlaces> waitsAt{};  // waits that showed each place
  std::vector<std::string> faults;          // what went wrong, for the test to report
};

// Runs the program once in a fresh directory `directory` (made, entered, checked and removed
// again). trace, when given, receives every batch of input as it is fed.
SoakRunResult RunSoakOnce(std::uint64_t seed, const std::filesystem::path& directory, std::ostream* trace);

}  // namespace quorvale::testing
