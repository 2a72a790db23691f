// What the program's arguments ask for. None: the program itself, on this terminal. --version
// and --help: a text on standard output. Anything else: the usage on standard error, status 2.
// The terminal is not touched unless the program itself runs.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace quorvale {

struct CommandLineAnswer {
  bool runProgram = false;
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

CommandLineAnswer AnswerCommandLine(std::span<const std::string_view> arguments);

}  // namespace quorvale
