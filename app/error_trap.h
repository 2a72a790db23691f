// The program's one error trap, and the shape every action is written in: a fixed sequence
// of steps. A step that fails is abandoned where it failed; the trap either lets the action go
// on with the next step (printer fault, out of paper) or reports the code and ends the run.
#pragma once
#include "app/steps.h"
#include "base/error_code.h"
#include "console/console.h"

namespace quorvale {

class ErrorTrap {
 public:
  explicit ErrorTrap(Console& console);

  void Arm() { armed_ = true; }
  void Disarm() { armed_ = false; }

  // Runs the steps of an action in order, handing a failing step's code to the trap.
  void Run(const Steps& steps);

  // The trap itself: returns when the action may resume; otherwise reports the code and ends the
  // run (throws EndOfRun).
  void Handle(ErrorCode code);
  // A failure the trap cannot take (not armed, or raised inside the trap): the untrapped report,
  // then the end of a run on an error (throws EndOfRun).
  [[noreturn]] void ReportUntrapped(ErrorCode code);
  // Writes the untrapped report only (the end of a run uses it for a channel that fails to close).
  void WriteUntrappedReport(ErrorCode code);

 private:
  Console& console_;
  bool armed_ = false;
};

}  // namespace quorvale
