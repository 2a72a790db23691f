// Thrown to end the run from wherever it stands: by the console when the input has ended or the
// operator breaks off, and by the program at its own end. The program catches it where it
// started the run and carries out the end there, so destructors run and tests can run the
// program in-process.
#pragma once

namespace quorvale {

struct EndOfRun {
  // An end on an error asks for one last key before the terminal is given back.
  bool onError = false;
  int exitStatus = 0;

  // The ways a run ends, named where they are thrown.
  // The program's own end, and the end of its input.
  static constexpr EndOfRun Finished() { return {.onError = false, .exitStatus = 0}; }
  // The operator broke off line entry: "*Break*", then the last key; the run did what it was told.
  static constexpr EndOfRun BrokenOff() { return {.onError = true, .exitStatus = 0}; }
  // Work the operator asked for could not be done; the trap's report stays on the screen.
  static constexpr EndOfRun Failed() { return {.onError = false, .exitStatus = 1}; }
  // A failure the trap could not take: after the untrapped report, the last key.
  static constexpr EndOfRun Untrapped() { return {.onError = true, .exitStatus = 1}; }
};

}  // namespace quorvale
