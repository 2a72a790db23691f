// What the system's error reasons (errno values) mean for the file channel and the printer.
// The two tables behind these functions are the only places where an errno becomes a code.
#pragma once
#include "base/error_code.h"

namespace quorvale {

// The file operations whose failures the file channel reports.
enum class FileStep {
  OpenExisting,  // opening a file that is there (ENOENT leads on to creating it instead)
  Create,        // creating the new file beside it, in its directory
  WriteOut,      // writing the buffer, putting the new file in place
};

ErrorCode FileErrorCode(FileStep step, int err);

// The printer's side: connecting, and one byte that the device refused.
ErrorCode PrinterOpenErrorCode(int err);

struct PrinterByteFailure {
  ErrorCode code;
  bool refineByStatus;  // the printer's status can tell out of paper from a fault
  bool disconnect;      // the device has gone: drop the connection so the next line reconnects
};
PrinterByteFailure PrinterWriteFailure(int err);

// A printer that stayed busy until the device gave up: its status bits tell why, if it has any
// (status < 0 when it has none).
ErrorCode PrinterBusyErrorCode(int status);
// A write the driver failed without naming paper: the status can still say paper out.
ErrorCode PrinterFaultErrorCode(int status);

}  // namespace quorvale
