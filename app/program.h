// The program: start-up, the menus and every action, run against a console and devices that
// the caller supplies (the real terminal and devices, or a test's).
#pragma once
#include "app/applicant_record.h"
#include "app/error_trap.h"
#include "app/menu.h"
#include "channels/file_channel.h"
#include "channels/file_system.h"
#include "channels/listing_channel.h"
#include "channels/printer_device.h"
#include "console/console.h"
#include "console/run_end.h"
#include "console/terminal.h"

namespace quorvale {

// Everything one run owns: the console, the trap, the record for the whole run, both channels.
class Program {
 public:
  Program(Terminal& terminal, FileSystem& fileSystem, PrinterDevice& printer);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() = default;

  // Runs until the run ends; returns the exit status.
  int Run();

  Console& console() { return console_; }
  const ApplicantRecord& record() const { return record_; }
  const Menu& menu() const { return menu_; }

 private:
  Menu::Actions MakeActions();
  // The end of a run, the only way out of the program: returns the exit status.
  int End(EndOfRun end);

  Console console_;
  ErrorTrap trap_;
  ApplicantRecord record_;
  FileChannel file_;
  ListingChannel printer_;
  Menu menu_;
};

// Runs the whole program on the given terminal and devices; returns the exit status.
int RunProgram(Terminal& terminal, FileSystem& fileSystem, PrinterDevice& printer);

}  // namespace quorvale
