// The printer device as the listing channel reaches it: open, one byte at a time, status.
// Each call gives 0 (or a count) or the negated errno of the failure.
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
  virtual void Close() = 0;
};

}  // namespace quorvale
