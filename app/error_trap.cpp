#include "app/error_trap.h"

#include <cstdio>
#include <string>

#include "console/palette.h"
#include "console/run_end.h"

namespace quorvale {

ErrorTrap::ErrorTrap(Console& console) : console_(console) {}

void ErrorTrap::Run(const Steps& steps) {
  for (const Step& step : steps.list()) {
    try {
      step();
    } catch (const Failure& failure) {
      Handle(failure.code());
    }
  }
}

void ErrorTrap::Handle(ErrorCode code) {
  if (!armed_) ReportUntrapped(code);
  // What the trap itself does cannot come back into it: its own failure is caught here.
  try {
    switch (code) {
      case code::kDeviceFault:
        console_.SetColor(palette::kRed);  // stays set after the trap
        console_.PutLine();
        console_.PromptLine("Please check that the printer is on, and press Enter.");
        break;
      case code::kOutOfPaper:
        // Where the action left the cursor, in the colour in force: red after a fault prompt.
        console_.PromptLine("Please put paper in the printer and press Enter.");
        break;
      default:
        console_.PutText("Unexpected error code ");
        console_.PutText(std::int64_t{code});
        console_.PutText("at ");
        console_.PutLine(std::int64_t{0});  // steps carry no line numbers
        // A run whose work could not be done must not tell its caller it succeeded.
        throw EndOfRun::Failed();
    }
  } catch (const Failure& failure) {
    ReportUntrapped(failure.code());
  }
}

void ErrorTrap::WriteUntrappedReport(ErrorCode code) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", 0x1000u, static_cast<unsigned>(code));
  std::string report;
  report += ErrorMessage(code);
  report += " in line 0 of module QUORVALE at address ";
  report += address;
  console_.RawLineEnd();
  console_.PutRaw(report);
  console_.RawLineEnd();
}

void ErrorTrap::ReportUntrapped(ErrorCode code) {
  WriteUntrappedReport(code);
  throw EndOfRun::Untrapped();
}

}  // namespace quorvale
