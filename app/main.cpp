/*
 * Runs the program or prints the answer's texts, returning the matching exit status.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/this_terminal.h"

int main(int argc, char** argv) {
  // Skips argv[0]; the views point into argv, which lasts throughout main.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const quorvale::CommandLineAnswer answer = quorvale::AnswerCommandLine(arguments);
  if (answer.runProgram) return quorvale::RunOnThisTerminal();
  std::fputs(answer.out.c_str(), stdout);
  std::fputs(answer.err.c_str(), stderr);
  return answer.status;
}
