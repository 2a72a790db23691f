// A print queue as the printer. Each listing becomes one raw job, its lines streamed into the
// job as they are sent and the job completed when the listing ends; a job still open when
// the connection is closed is cancelled. The queue's state, read before each line, tells
// paper from faults. A server that does not answer within the deadline is given up on.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "channels/printer_device.h"

namespace quorvale {

class CupsPrinterDevice : public PrinterDevice {
 public:
  static constexpr std::chrono::milliseconds kDefaultDeadline{10000};
  static constexpr std::string_view kJobTitle = "Quorvale echo list";

  // destination: a queue name on the server that the print client finds as it normally does,
  // the empty text for the user's default destination, or an ipp:// address of a queue.
  explicit CupsPrinterDevice(std::string destination, std::chrono::milliseconds deadline = kDefaultDeadline);
  ~CupsPrinterDevice() override;
  CupsPrinterDevice(const CupsPrinterDevice&) = delete;
  CupsPrinterDevice& operator=(const CupsPrinterDevice&) = delete;

  // Finds the queue and connects: -ENOENT when it does not exist or cannot be reached,
  // -EACCES when it takes no jobs, -ETIMEDOUT when the server does not answer in time.
  int Open() override;
  // Reads the queue's state (-ENOSPC, -EIO); the first line of a listing opens its job.
  int BeginLine() override;
  // Into the open job; a line feed sends what has been written since the last one.
  int WriteByte(std::uint8_t byte) override;
  // A queue has no status bits; its state is read before each line instead.
  int Status() override;
  // Completes the listing's job, which the queue then prints.
  int EndListing() override;
  void Close() override;

  const std::string& destination() const { return destination_; }

 private:
  struct Session;

  int Connect(Session& session);
  bool ConnectTo(Session& session, bool forDocument);
  static void CloseStream(Session& session);
  static bool StreamLost(const Session& session);
  int ReadState(Session& session);
  int StartJob(Session& session);
  int StreamFailure(Session& session);
  void Cancel(Session& session, int job);
  void ReadyForRequest(Session& session);
  static bool TimedOut(Session& session);

  std::string destination_;
  std::chrono::milliseconds deadline_;
  std::unique_ptr<Session> session_;
  // A job left behind by a lost connection, cancelled as soon as the server answers again.
  int strandedJob_ = 0;
};

}  // namespace quorvale
