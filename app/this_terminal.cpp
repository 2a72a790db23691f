#include "app/this_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "app/program.h"
#include "build_settings.h"
#include "channels/posix/posix_file_system.h"
#include "channels/printer_setting.h"
#include "channels/queue_printer.h"
#include "console/posix/locale_codeset.h"
#include "console/posix/posix_terminal.h"
#include "console/posix/terminal_signals.h"

namespace quorvale {

namespace {

// A standard descriptor the program was started without is taken on /dev/null before anything
// is opened: otherwise the program's own first pipe or file would become its "standard input"
// or "screen". A closed standard input then reads as an empty one.
void TakeStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace

int RunOnThisTerminal() {
  TakeStandardDescriptors();
  // A closed pipe or a full disk shows up as an error code from write(), which the channels
  // report; neither may end the process behind the terminal's back.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);

  // The screen is written, and typed characters read, in the locale's character set; one the
  // screen cannot be drawn in gets a line saying so instead of a garbled screen.
  const std::string codeset = LocaleCodeset();
  const std::optional<Charset> charset = CharsetOfCodeset(codeset);
  if (!charset && ::isatty(STDOUT_FILENO) == 1) {
    const std::string notice =
        "This program needs a terminal in UTF-8, ISO-8859-1, ISO-8859-15 or ASCII; the locale's is " + codeset + ".\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, notice.data(), notice.size());
    return 1;
  }

  PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, charset.value_or(Charset::Ascii));
  terminal.Open();  // a terminal that refuses raw mode still shows the screen; keys pass as typed
  PosixFileSystem files;
  const std::unique_ptr<PrinterDevice> printer = MakePrinterDevice(build::kPrinter);
  SetEndingWork(CancelOpenQueueJob);  // a listing's job is never left open on the print server
  const int status = RunProgram(terminal, files, *printer);
  terminal.Restore();
  return status;
}

}  // namespace quorvale
