// The printer on this system: a device file (normally /dev/lp0), written one byte at a time.
// A printer that stays busy is given up on after a deadline, so a dead printer cannot hang
// the program; regular files, /dev/null and the like stand in for a printer in tests.
#pragma once
#include <chrono>
#include <string>

#include "channels/printer_device.h"

namespace quorvale {

class PosixPrinterDevice final : public PrinterDevice {
 public:
  static constexpr std::chrono::milliseconds kDefaultDeadline{10000};

  explicit PosixPrinterDevice(std::string path, std::chrono::milliseconds deadline = kDefaultDeadline);
  ~PosixPrinterDevice() override;
  PosixPrinterDevice(const PosixPrinterDevice&) = delete;
  PosixPrinterDevice& operator=(const PosixPrinterDevice&) = delete;

  int Open() override;
  int WriteByte(std::uint8_t byte) override;
  int Status() override;
  void Close() override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::chrono::milliseconds deadline_;
  int fd_ = -1;
  bool is_device_ = false;
};

}  // namespace quorvale
