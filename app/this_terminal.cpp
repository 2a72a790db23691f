#include "app/this_terminal.h"

#include <signal.h>

#include <memory>

#include "app/program.h"
#include "build_settings.h"
#include "channels/posix/posix_file_system.h"
#include "channels/printer_setting.h"
#include "console/posix/posix_terminal.h"

namespace quorvale {

int RunOnThisTerminal() {
  // A closed pipe or a full disk shows up as an error code from write(), which the channels
  // report; neither may end the process behind the terminal's back.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);

  PosixTerminal terminal;
  terminal.Open();  // a terminal that refuses raw mode still shows the screen; keys pass as typed
  PosixFileSystem files;
  const std::unique_ptr<PrinterDevice> printer = MakePrinterDevice(build::kPrinter);
  const int status = RunProgram(terminal, files, *printer);
  terminal.Restore();
  return status;
}

}  // namespace quorvale
