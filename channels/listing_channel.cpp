#include "channels/listing_channel.h"

#include "base/error_code.h"
#include "channels/errno_codes.h"

namespace quorvale {

ListingChannel::ListingChannel(PrinterDevice& device) : device_(device) {}

void ListingChannel::PutLine(std::string_view text) {
  if (!connected_) Connect();
  if (int ready = device_.BeginLine(); ready < 0) FailByte(ready);
  // A line that no longer fits behind what is already printed starts a printed line of its own.
  if (column_ != 0 && text.size() > static_cast<std::size_t>(kWidth - column_)) SendLineEnd();
  for (char ch : text) {
    auto byte = static_cast<std::uint8_t>(ch);
    Send(byte);
    if (byte >= 32) {
      ++column_;
    } else if (byte == 13) {
      column_ = 0;
      Send(10);
    } else if (byte == 8 && column_ > 0) {
      --column_;
    }
    if (byte >= 32 && column_ == kWidth) SendLineEnd();
  }
  SendLineEnd();
}

void ListingChannel::EndListing() {
  if (!connected_) return;
  if (int ended = device_.EndListing(); ended < 0) FailByte(ended);
}

void ListingChannel::RetryListing() {
  if (connected_) device_.RetryListing();
}

void ListingChannel::Disconnect() {
  if (!connected_) return;
  device_.Close();
  connected_ = false;
}

void ListingChannel::Connect() {
  int opened = device_.Open();
  if (opened < 0) Raise(PrinterOpenErrorCode(-opened));
  connected_ = true;
}

// Each byte reaches the device before the next is looked at; a byte that fails is not
// printed, so it does not count towards the column.
void ListingChannel::Send(std::uint8_t byte) {
  int result = device_.WriteByte(byte);
  if (result != 1) FailByte(result);
}

void ListingChannel::SendLineEnd() {
  Send(13);
  column_ = 0;
  Send(10);
}

void ListingChannel::FailByte(int result) {
  // 0: the printer stayed busy for as long as the device waits; its status may say why.
  if (result >= 0) Raise(PrinterBusyErrorCode(device_.Status()));
  PrinterByteFailure failure = PrinterWriteFailure(-result);
  ErrorCode code = failure.refineByStatus ? PrinterFaultErrorCode(device_.Status()) : failure.code;
  if (failure.disconnect) Disconnect();
  Raise(code);
}

}  // namespace quorvale
