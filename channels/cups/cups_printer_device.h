// A print queue as the printer. Each listing becomes one text job, its lines streamed into the
// job as they are sent and the job closed when the listing ends; the server then turns the
// text into whatever the queue's printer takes (a raw queue gets the bytes as they are), and
// the listing is followed until the server is done with it, so that a job that did not print
// is reported. A job still open when the connection is closed is cancelled, and so is one that
// a connection or a run before left open, as a connection is made. The queue's state,
// read when a listing starts and then at most once an interval, tells paper from faults. A
// server that does not answer within the deadline is given up on.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "channels/printer_device.h"

namespace quorvale {

struct JobReport;

class CupsPrinterDevice : public PrinterDevice {
 public:
  static constexpr std::chrono::milliseconds kDefaultDeadline{10000};
  // How long one reading of the queue's state stands for the lines sent after it: a queue
  // that stops is noticed within this time (and at the listing's end), at one request an
  // interval rather than one a line.
  static constexpr std::chrono::milliseconds kStateInterval{500};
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
  // Looks at the queue's state (-ENOSPC, -EIO); the first line of a listing opens its job.
  int BeginLine() override;
  // Into the open job; a line feed sends what has been written since the last one.
  int WriteByte(std::uint8_t byte) override;
  // A queue has no status bits; its state is read instead.
  int Status() override;
  // Closes the listing's job and follows it while a failure can still come of it:
  // -ECANCELED when the server gave it up (aborted, or the document or the printer failed),
  // -ENOSPC or -EIO when it waits on a stopped queue or the printer failed it and the server
  // keeps it for a retry.
  int EndListing() override;
  // A job kept for a retry is tried again now.
  void RetryListing() override;
  void Close() override;

 private:
  struct Session;

  int Connect(Session& session);
  bool ConnectTo(Session& session, bool forDocument);
  static void CloseStream(Session& session);
  static bool StreamLost(const Session& session);
  int ReadState(Session& session);
  int StartJob(Session& session);
  int FinishDocument(Session& session);
  int FollowJob(Session& session, int job);
  int FollowJobUntilSettled(Session& session, int job);
  bool ReadJob(Session& session, int job, JobReport& report);
  bool Cancel(Session& session, int job);
  void CancelLeftOpen(Session& session);
  int StreamFailure(Session& session);
  void ReadyForRequest(Session& session);
  static bool TimedOut(Session& session);

  std::string destination_;
  std::chrono::milliseconds deadline_;
  std::unique_ptr<Session> session_;
};

}  // namespace quorvale
