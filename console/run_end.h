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
};

}  // namespace quorvale
