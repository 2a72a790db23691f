#include "app/program.h"

#include "app/applicant_form.h"
#include "app/applicant_record.h"
#include "app/application_file.h"
#include "app/echo/echo_listings.h"
#include "app/echo/echo_viewer.h"
#include "app/error_trap.h"
#include "app/menu.h"
#include "channels/file_channel.h"
#include "channels/listing_channel.h"
#include "console/console.h"
#include "console/run_end.h"

namespace quorvale {

Program::Program(Terminal& terminal, FileSystem& fileSystem, PrinterDevice& printer)
    : console_(terminal),
      trap_(console_),
      file_(fileSystem),
      printer_(printer),
      menu_(console_, trap_, MakeActions()) {}

int Program::Run() {
  try {
    try {
      menu_.Restart();
      menu_.Run();
    } catch (const Failure& failure) {
      // Only a failure outside every action can land here, and the trap handles it the same.
      trap_.Handle(failure.code());
      throw EndOfRun::Failed();
    }
  } catch (const EndOfRun& end) {
    return End(end);
  }
}

// What Enter starts on each item, and where the menu comes back to after it.
Menu::Actions Program::MakeActions() {
  const auto farewell = [this]() -> MenuReturn { ShowFarewell(console_, trap_, record_); };
  return {
      {MenuState::BeginItem,
       [this] {
         if (RunApplicantForm(console_, trap_, record_) == FormOutcome::Left) return MenuReturn::RedrawToBegin;
         WriteApplication(console_, trap_, file_, record_);
         return MenuReturn::Restart;
       }},
      {MenuState::ExitItem, farewell},
      {MenuState::ViewItem,
       [this] {
         ViewEchoList(console_, trap_);
         return MenuReturn::Restart;
       }},
      {MenuState::PrintItem,
       [this] {
         PrintEchoList(console_, trap_, printer_);
         return MenuReturn::Restart;
       }},
      {MenuState::OutputItem,
       [this] {
         WriteEchoListFile(console_, trap_, file_);
         return MenuReturn::StayOnItem;
       }},
      {MenuState::ExitTitle, farewell},
  };
}

// In order: no failure reaches the trap any more; both channels close (one that fails to is
// reported untrapped, and the end becomes one on an error); on an error, the last key; the
// terminal as it was found, with the last screen on it.
int Program::End(EndOfRun end) {
  trap_.Disarm();
  try {
    file_.Close();
  } catch (const Failure& failure) {
    trap_.WriteUntrappedReport(failure.code());
    end = EndOfRun::Untrapped();
  }
  printer_.Disconnect();
  if (end.onError) console_.AskForAnyKey();
  console_.Restore();
  return end.exitStatus;
}

int RunProgram(Terminal& terminal, FileSystem& fileSystem, PrinterDevice& printer) {
  return Program(terminal, fileSystem, printer).Run();
}

}  // namespace quorvale
