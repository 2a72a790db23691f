// The printer: connected by the first printed line, 80 columns wide, sent byte by byte.
#pragma once
#include <cstdint>
#include <string_view>

#include "channels/printer_device.h"

namespace quorvale {

class ListingChannel {
 public:
  static constexpr int kWidth = 80;

  explicit ListingChannel(PrinterDevice& device);

  // Prints text as one line; failures raise their ErrorCode.
  void PutLine(std::string_view text);
  // The listing's last line has been sent: the printer may print it now. Sends nothing;
  // failures raise their ErrorCode.
  void EndListing();
  // After a prompt at the listing's end: a listing that the printer failed, kept by the printer
  // for another try, is tried again now that the operator has seen to the printer. Sends
  // nothing and reports nothing.
  void RetryListing();
  // Closes the connection if one was opened (the end of a run); sends nothing.
  void Disconnect();

  bool connected() const { return connected_; }
  int column() const { return column_; }

 private:
  void Connect();
  void Send(std::uint8_t byte);
  void SendLineEnd();
  [[noreturn]] void FailByte(int result);

  PrinterDevice& device_;
  bool connected_ = false;
  int column_ = 0;
};

}  // namespace quorvale
