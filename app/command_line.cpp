/*
 * Turns the argument list into a filled-in answer without printing anything itself. A request
 * counts when it is the sole argument and spelled exactly, so "--help --version" is an error, not
 * two requests. The usage line opens the help text and also stands in the error text.
 */
#include "app/command_line.h"

#include "build_settings.h"

namespace quorvale {

namespace {

constexpr std::string_view kUsage = "Usage: quorvale [--help | --version]\n";

std::string Version() {
  return "quorvale " + std::string(build::kVersion) +
         "\n"
         "Copyright (c) 2026 The Quorvale application generator developers\n"
         "This is free software under the MIT License: you may change and pass it on.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string Help() {
  return std::string(kUsage) +
         "Fills in the application to join the Quorvale echomail network, full-screen in\n"
         "this terminal (80x25 or larger), and lists the network's echo areas.\n"
         "\n"
         "Keys: on the menus Left, Right, Up and Down move and Enter chooses; in a field\n"
         "Enter ends the line, Esc erases it, Ins or Ctrl-R switches insert and overwrite,\n"
         "Ctrl-T shows the function-key line; Ctrl-C stops the program.\n"
         "\n"
         "Files, in the current directory, replaced if they are there:\n"
         "  NAME.APP      the application (NAME: the first eight letters of the last name)\n"
         "  QUORVALE.NA   the echo list, from Echos, Output to File\n"
         "The printed echo list goes to " +
         std::string(build::kPrinterMeans) +
         ".\n"
         "\n"
         "  --help        show this help and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "The manual page: man quorvale\n";
}

// An argument as the error message shows it: a control character in it would reach the
// terminal, so each byte that is not printable ASCII shows as '?'.
std::string Shown(std::string_view argument) {
  std::string shown(argument);
  for (char& c : shown)
    if (c < ' ' || c > '~') c = '?';
  return shown;
}

}  // namespace

CommandLineAnswer AnswerCommandLine(std::span<const std::string_view> arguments) {
  // Starts as status 0 with both texts empty; each branch sets just what differs.
  CommandLineAnswer answer;
  if (arguments.empty()) {
    answer.runProgram = true;
  } else if (arguments.size() == 1 && arguments[0] == "--version") {
    answer.out = Version();
  } else if (arguments.size() == 1 && arguments[0] == "--help") {
    answer.out = Help();
  } else {
    // The first argument not understood; after --help or --version, the one that follows.
    const bool known = arguments[0] == "--help" || arguments[0] == "--version";
    answer.status = 2;
    // Index 1 exists whenever known is true: a lone --help or --version was answered above, so at
    // least two arguments remain here. "--help x" names 'x', and so does "x --help".
    answer.err = "quorvale: unexpected argument '" + Shown(arguments[known ? 1 : 0]) + "'\n" + std::string(kUsage) +
                 "Try 'quorvale --help' for more.\n";
  }
  return answer;
}

}  // namespace quorvale
