// The terminal emulators of the matrix, each set up as the README tells a user to set it up,
// from private configuration files only: an 80 x 25 window with DejaVu Sans Mono at 10 points.
#pragma once
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvale::testing {

struct Emulator {
  std::string name;                // a test name: letters and digits only
  std::vector<std::string> tools;  // the programs it needs on the search path
  // Writes the emulator's configuration into `config` (a private directory, also its HOME) and
  // returns the command line that opens its window titled `title`, running the shell command
  // line `command`.
  std::function<std::vector<std::string>(const std::filesystem::path& config, const std::string& title,
                                         const std::string& command)>
      launch;
  // Extra environment: for example the software GL the GPU-drawn emulators need here.
  std::vector<std::string> environment;
  // What the emulator adds to the window's title after the title asked for (a pattern).
  std::string titleSuffix;
};

const std::vector<Emulator>& MatrixEmulators();

// For test names and messages: the emulator's name.
void PrintTo(const Emulator& emulator, std::ostream* out);

// The environment every emulator gets besides its own: its display, a private HOME and
// configuration folders inside `config`, and nothing of the user's.
std::vector<std::string> EmulatorEnvironment(const Emulator& emulator, const std::string& display,
                                             const std::filesystem::path& config);

}  // namespace quorvale::testing
