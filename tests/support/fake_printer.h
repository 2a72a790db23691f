// A printer device for tests: records every byte it takes, and can be told to fail.
#pragma once
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

#include "channels/printer_device.h"

namespace quorvale::testing {

class FakePrinter : public PrinterDevice {
 public:
  // Decides, for the byte about to be sent (index = bytes taken so far), 1 to take it or -errno.
  std::function<int(std::size_t index, std::uint8_t byte)> onWrite;
  int openResult = 0;  // -errno to refuse the connection
  int status = -ENOTTY;
  std::function<int()> onBeginLine;  // 0, or -errno to fail the line before its first byte
  int endListingResult = 0;

  int Open() override {
    ++opens;
    if (openResult == 0) isOpen = true;
    return openResult;
  }
  int WriteByte(std::uint8_t byte) override {
    int r = onWrite ? onWrite(printed.size(), byte) : 1;
    if (r == 1) printed.push_back(static_cast<char>(byte));
    return r;
  }
  int Status() override { return status; }
  int BeginLine() override {
    ++linesBegun;
    return onBeginLine ? onBeginLine() : 0;
  }
  int EndListing() override {
    ++listingsEnded;
    return endListingResult;
  }
  void Close() override {
    isOpen = false;
    ++closes;
  }

  std::string printed;
  bool isOpen = false;
  int opens = 0;
  int closes = 0;
  int linesBegun = 0;
  int listingsEnded = 0;
};

}  // namespace quorvale::testing
