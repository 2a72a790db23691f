// The printer device as the listing channel reaches it: open, one byte at a time, status, and
// where lines and listings begin and end. Each call gives 0 (or a count) or the negated errno
// of the failure.
#pragma once
#include <cstdint>

namespace quorvale {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Opens the device for writing and tells its driver to report faults instead of retrying
  // for ever: 0 or -errno.
  virtual int Open() = 0;
  // Sends one byte: 1 when the device took it, 0 when it stayed busy for as long as the device
  // is willing to wait, or -errno.
  virtual int WriteByte(std::uint8_t byte) = 0;
  // The printer's status bits (paper out 0x20, selected 0x10, no error 0x08), or -errno where
  // the device has no status.
  virtual int Status() = 0;
  // Before the first byte of each line: a printer that can tell its state without being sent
  // anything (a print queue) is asked here. 0 or -errno, read as a failed byte.
  virtual int BeginLine() { return 0; }
  // After the last line of a listing: a printer that collects a listing into one job hands it
  // over to be printed. 0 or -errno, read as a failed byte.
  virtual int EndListing() { return 0; }
  // After the operator was asked to see to the printer at a listing's end: a listing that the
  // printer failed and that is kept for another try is tried again now. Reports nothing.
  virtual void RetryListing() {}
  // Drops the connection; a listing not yet handed over is given up, never printed half.
  virtual void Close() = 0;
};

}  // namespace quorvale
