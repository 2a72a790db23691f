#include "channels/cups/cups_printer_device.h"

#include <cups/cups.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>
#include <utility>

#include "channels/cups/job_report.h"
#include "channels/cups/prepared_cancel.h"
#include "channels/cups/queue_state.h"
#include "channels/queue_printer.h"

namespace quorvale {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A finished job is looked at after these pauses, each four times the last: a job the server
// prints at once is known done after one request, and a queue that stops with the job is
// noticed within a second.
constexpr milliseconds kFirstFollowPause{30};
// How long after its first look a job is followed while it is on its way to the printer. A
// filter that fails, or a printer that refuses the document, shows by then; a job still
// printing after it is the printer's, and the server has it whole. A second is also what it
// takes to see a job begun again (its time of processing counts seconds).
constexpr milliseconds kFollowLimit{1000};

// How long closing the connection may take to cancel what is left open.
constexpr milliseconds kCloseBound{2000};

// The listing is text: the server converts it for the queue's printer, and a raw queue gets
// the bytes as they are.
constexpr const char* kDocumentFormat = "text/plain";

double SecondsLeft(Clock::time_point deadline) {
  return std::chrono::duration<double>(deadline - Clock::now()).count();
}

// The client library waits up to a second of its own for the first word of an answer before it
// looks at the connection's time-out; that second is left out of the first wait, so that a
// server that says nothing is given up on at the deadline.
constexpr double kLibrarysOwnWait = 1.0;
constexpr double kShortestWait = 0.05;
// The library counts its waits in whole milliseconds and takes a wait of none for one of a
// minute: no wait is shorter than a millisecond.
constexpr double kMillisecond = 0.001;

// Called when a wait on the server has run out: the rest of the time, in one wait.
int KeepWaiting(http_t* connection, void* deadline) {
  const double left = SecondsLeft(*static_cast<Clock::time_point*>(deadline));
  if (left <= 0) return 0;
  httpSetTimeout(connection, std::max(left, kMillisecond), KeepWaiting, deadline);
  return 1;
}

// A request may wait for its server until its deadline, however its answer is cut into pieces:
// the client library gives up on an answer that pauses for longer than the connection's
// time-out, in places without asking KeepWaiting, so that time-out is (nearly) all the time
// left.
void WaitUntil(http_t* connection, Clock::time_point& deadline) {
  const double left = SecondsLeft(deadline);
  const double first = std::max(left - kLibrarysOwnWait, std::min(left, kShortestWait));
  httpSetTimeout(connection, std::max(first, kMillisecond), KeepWaiting, &deadline);
}

bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

bool IsAddress(std::string_view destination) { return destination.starts_with("ipp://"); }

// A connection's time limit, as the client library takes it: at least a millisecond.
int ConnectionTimeoutMs(milliseconds deadline) { return static_cast<int>(std::max<long long>(deadline.count(), 1)); }

constexpr int kHeld = 4;
constexpr int kProcessing = 5;

std::string_view Text(ipp_attribute_t* attribute, int element) {
  const char* text = ippGetString(attribute, element, nullptr);
  return text ? text : "";
}

// The keywords of an attribute of an answer, none when it is not there.
std::vector<std::string> Keywords(ipp_t* response, const char* name) {
  std::vector<std::string> keywords;
  if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(a); ++i)
      if (const char* keyword = ippGetString(a, i, nullptr)) keywords.emplace_back(keyword);
  }
  return keywords;
}

}  // namespace

struct CupsPrinterDevice::Session {
  Session() = default;
  Session(const Session&) = delete;  // the handles are closed once, by the one owner
  Session& operator=(const Session&) = delete;
  ~Session() {
    DisarmCancelOnEnd(&cancelOnEnd);
    if (stream) httpClose(stream);
    if (control) httpClose(control);
  }

  // A listing's job is open: should a signal end the run now, it is cancelled as the process
  // ends.
  void Opened(int id) {
    job = id;
    if (cancelOnEnd.Prepare(httpGetFd(control), printerUri, resource, cupsUser(), id)) ArmCancelOnEnd(&cancelOnEnd);
  }
  // Its document ended, or it was cancelled.
  void Ended() {
    DisarmCancelOnEnd(&cancelOnEnd);
    job = 0;
  }

  // A request on the queue, in the name of the user running the program.
  ipp_t* NewRequest(ipp_op_t operation) const {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
  }

  // A request or a write that failed: too late when its deadline has passed, else the server
  // went away.
  int LateOrLost() const { return Clock::now() >= deadline ? -ETIMEDOUT : -EPIPE; }

  // What the queue's state stops printing with, 0 when nothing does. A stop is put right by
  // the operator before the next line, which therefore asks the queue again.
  int StoppedQueue() {
    const int condition = QueueStateErrno(state);
    if (condition < 0) stateReadAt = {};
    return condition;
  }

  http_t* control = nullptr;  // the queue's state, creating, following and cancelling jobs
  http_t* stream = nullptr;   // the open job's document
  std::string printerUri;
  std::string host;  // the server: a name or address, or the path of a local socket
  int port = 0;
  http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  std::string resource;
  Clock::time_point deadline;                          // of the request under way
  Clock::time_point limit = Clock::time_point::max();  // no request's deadline lies beyond this
  QueueState state;
  Clock::time_point stateReadAt;  // when state was read; the start of the clock when it is stale
  bool accepting = false;
  bool stateUnused = false;       // read while connecting, not yet looked at by a line
  bool controlAbandoned = false;  // a request on it was given up on: its answer may still come
  int job = 0;                    // the open job, 0 for none
  bool broken = false;            // the job's document stream failed
  int heldForRetry = 0;           // a listing's job the printer failed, which the server holds for a retry
  bool createLost = false;        // a job was asked for and the answer lost: it may be there, open
  PreparedCancel cancelOnEnd;     // of the open job
};

CupsPrinterDevice::CupsPrinterDevice(std::string destination, std::chrono::milliseconds deadline)
    : destination_(std::move(destination)), deadline_(deadline) {}

CupsPrinterDevice::~CupsPrinterDevice() { Close(); }

int CupsPrinterDevice::Open() {
  if (session_) return 0;
  auto session = std::make_unique<Session>();
  if (int connected = Connect(*session); connected < 0) return connected;
  if (int read = ReadState(*session); read < 0) return read == -ETIMEDOUT ? read : -ENOENT;
  if (!session->accepting) return -EACCES;
  session->stateUnused = true;
  CancelLeftOpen(*session);
  session_ = std::move(session);
  return 0;
}

// The queue's address and a connection to its server, on which the state is read and jobs
// are created, followed and cancelled. An open job's document has a connection of its own to
// the same server.
int CupsPrinterDevice::Connect(Session& s) {
  const Clock::time_point deadline = Clock::now() + deadline_;
  auto failed = [&deadline] { return Clock::now() >= deadline ? -ETIMEDOUT : -ENOENT; };

  char scheme[32], user[256], host[1024], resource[1024];
  int port = 0;
  if (IsAddress(destination_)) {
    // The server that the address names.
    if (httpSeparateURI(HTTP_URI_CODING_ALL, destination_.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
      return -ENOENT;
    s.host = host;
    s.port = port;
    s.printerUri = destination_;
    s.resource = resource;
    return ConnectTo(s, false) ? 0 : failed();
  }
  // The server the client library finds as it normally does (the user's and the system's
  // client settings), a local socket or a host; a named queue there, or the default
  // destination the way lp picks it.
  s.host = cupsServer();
  s.port = ippPort();
  s.encryption = cupsEncryption();
  if (!ConnectTo(s, false)) return failed();
  s.deadline = deadline;
  WaitUntil(s.control, s.deadline);
  cups_dest_t* named = cupsGetNamedDest(s.control, destination_.empty() ? nullptr : destination_.c_str(), nullptr);
  if (!named) return failed();
  const char* uri = cupsGetOption("printer-uri-supported", named->num_options, named->options);
  if (uri && httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                             &port, resource, sizeof resource) >= HTTP_URI_STATUS_OK) {
    // Known by its address from here on, on the server it was found on.
    s.printerUri = uri;
    s.resource = resource;
  }
  cupsFreeDests(1, named);
  return !s.printerUri.empty() ? 0 : failed();
}

// A connection to the destination's server that gives up at the deadline of each request;
// false when the server cannot be reached in time.
bool CupsPrinterDevice::ConnectTo(Session& s, bool forDocument) {
  http_t*& connection = forDocument ? s.stream : s.control;
  connection = httpConnect2(s.host.c_str(), s.port, nullptr, AF_UNSPEC, s.encryption, 1, ConnectionTimeoutMs(deadline_),
                            nullptr);
  if (!connection) return false;
  WaitUntil(connection, s.deadline);
  return true;
}

// One request: the queue's state, its reasons and whether it takes jobs. -ENOENT when the
// queue is not there, -EACCES when asking is refused, -ETIMEDOUT, or -EPIPE when the server
// cannot be reached.
int CupsPrinterDevice::ReadState(Session& s) {
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs",
                                        "queued-job-count"};
  ipp_t* request = s.NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
  ReadyForRequest(s);
  ipp_t* response = cupsDoRequest(s.control, request, s.resource.c_str());
  const ipp_status_t status = cupsLastError();
  if (!response || !Succeeded(status)) {
    if (response) ippDelete(response);
    if (status == IPP_STATUS_ERROR_NOT_FOUND) return -ENOENT;
    if (TimedOut(s)) return -ETIMEDOUT;
    if (status >= IPP_STATUS_ERROR_BAD_REQUEST && status < IPP_STATUS_ERROR_INTERNAL) return -EACCES;
    return -EPIPE;
  }
  s.state = QueueState{};
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
    s.state.state = ippGetInteger(a, 0);
  s.state.reasons = Keywords(response, "printer-state-reasons");
  if (ipp_attribute_t* a = ippFindAttribute(response, "queued-job-count", IPP_TAG_INTEGER))
    s.state.jobs = ippGetInteger(a, 0);
  ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  s.accepting = !accepting || ippGetBoolean(accepting, 0);
  s.stateReadAt = Clock::now();
  ippDelete(response);
  return 0;
}

int CupsPrinterDevice::BeginLine() {
  if (!session_) return -EBADF;
  Session& s = *session_;
  if (s.broken) return -EPIPE;
  // A listing starts with what the queue says now (as read on connecting, for the first); its
  // later lines go by a reading no older than the interval.
  const bool justConnected = std::exchange(s.stateUnused, false);
  if (!justConnected && (s.job == 0 || Clock::now() - s.stateReadAt >= kStateInterval)) {
    if (int read = ReadState(s); read < 0) return read == -ENOENT ? -EACCES : read;  // a queue removed is refused
  }
  if (int stopped = s.StoppedQueue(); stopped < 0) return stopped;
  if (s.job == 0) {
    // The first line of a listing: a queue that has stopped taking jobs is refused as a
    // missing one is.
    if (!s.accepting) return -EACCES;
    return StartJob(s);
  }
  if (StreamLost(s)) {
    s.broken = true;
    return -EPIPE;
  }
  return 0;
}

// Creates the listing's job and begins its one document, sent as its lines are printed.
int CupsPrinterDevice::StartJob(Session& s) {
  ipp_t* create = s.NewRequest(IPP_OP_CREATE_JOB);
  ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, std::string(kJobTitle).c_str());
  ReadyForRequest(s);
  ipp_t* created = cupsDoRequest(s.control, create, s.resource.c_str());
  const ipp_status_t status = cupsLastError();
  int job = 0;
  if (ipp_attribute_t* id = created ? ippFindAttribute(created, "job-id", IPP_TAG_INTEGER) : nullptr)
    job = ippGetInteger(id, 0);
  if (created) ippDelete(created);
  if (!Succeeded(status) || job == 0) {
    // Without its answer the job may still have been made, its number unknown: it is looked
    // for when the connection closes, and as the next one is made.
    s.createLost = !created;
    if (TimedOut(s)) return -ETIMEDOUT;
    if (status >= IPP_STATUS_ERROR_INTERNAL && status != IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) return -EPIPE;
    return -EACCES;
  }
  ipp_t* send = s.NewRequest(IPP_OP_SEND_DOCUMENT);
  ippAddInteger(send, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, kDocumentFormat);
  ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
  s.deadline = Clock::now() + deadline_;  // armed on the document's connection as it is made
  const bool started = ConnectTo(s, true) && cupsSendRequest(s.stream, send, s.resource.c_str(),
                                                             CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE;
  ippDelete(send);
  if (!started) {
    const int failure = s.LateOrLost();
    CloseStream(s);
    Cancel(s, job);  // or, should the server not answer, as the next connection is made
    return failure;
  }
  s.Opened(job);
  return 0;
}

void CupsPrinterDevice::CloseStream(Session& s) {
  if (s.stream) httpClose(std::exchange(s.stream, nullptr));
}

// The server sends nothing on a document's connection until the document ends; a connection
// that it has closed means that the server went away, or gave up on the job.
bool CupsPrinterDevice::StreamLost(const Session& s) {
  pollfd p{httpGetFd(s.stream), POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int CupsPrinterDevice::WriteByte(std::uint8_t byte) {
  if (!session_ || session_->job == 0) return -EBADF;
  Session& s = *session_;
  if (s.broken) return -EPIPE;
  const char data = static_cast<char>(byte);
  s.deadline = Clock::now() + deadline_;
  WaitUntil(s.stream, s.deadline);
  if (cupsWriteRequestData(s.stream, &data, 1) != HTTP_STATUS_CONTINUE) return StreamFailure(s);
  if (byte == '\n' && httpFlushWrite(s.stream) < 0) return StreamFailure(s);
  return 1;
}

int CupsPrinterDevice::StreamFailure(Session& s) {
  s.broken = true;
  return httpError(s.stream) == ETIMEDOUT ? -ETIMEDOUT : s.LateOrLost();
}

int CupsPrinterDevice::Status() { return -ENOTTY; }

int CupsPrinterDevice::EndListing() {
  if (!session_ || session_->job == 0) return 0;
  Session& s = *session_;
  if (s.broken) return -EPIPE;
  const int job = s.job;
  if (int finished = FinishDocument(s); finished < 0) return finished;
  return FollowJob(s, job);
}

// Ends the document; from here the job is the server's, whole, and no longer cancelled on
// closing. A document the server refuses (a format the queue cannot take) fails the job.
int CupsPrinterDevice::FinishDocument(Session& s) {
  s.deadline = Clock::now() + deadline_;
  WaitUntil(s.stream, s.deadline);
  ipp_t* response = cupsGetResponse(s.stream, s.resource.c_str());
  const ipp_status_t status = cupsLastError();
  if (response) ippDelete(response);
  if (!response) {
    s.broken = true;
    return s.LateOrLost();
  }
  s.Ended();
  CloseStream(s);
  return Succeeded(status) ? 0 : -ECANCELED;
}

// Follows the job while a failure can still come of it, and while it waits on a queue that
// may have stopped. One the server gave up is -ECANCELED, which the channel reports as a
// device I/O error (57): the listing is gone, and no Enter brings it back. One that waits on
// a stopped queue, or that the printer failed and the server keeps for a retry, is -ENOSPC or
// -EIO: the operator sees to the printer, and the job, whole on the server, prints then.
int CupsPrinterDevice::FollowJob(Session& s, int job) {
  s.limit = Clock::now() + deadline_;
  const int followed = FollowJobUntilSettled(s, job);
  s.limit = Clock::time_point::max();
  return followed;
}

int CupsPrinterDevice::FollowJobUntilSettled(Session& s, int job) {
  milliseconds pause = kFirstFollowPause;
  Clock::time_point until = Clock::time_point::max();
  int firstProcessingSince = 0;
  for (;;) {
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - Clock::now()));
    pause *= 4;
    JobReport j;
    if (!ReadJob(s, job, j)) return 0;  // no answer: the server holds the whole job all the same
    if (until == Clock::time_point::max()) until = Clock::now() + kFollowLimit;
    if (j.state == kProcessing && firstProcessingSince == 0) {
      // A job begun again shows only in the seconds of its time of processing: it is looked at
      // once more at least a second after it was first seen printing.
      firstProcessingSince = j.processingSince;
      until = std::max(until, Clock::now() + kFollowLimit);
    }
    switch (JudgeJob(j, firstProcessingSince)) {
      case JobOutlook::kServers: return 0;
      case JobOutlook::kFailed: return -ECANCELED;
      case JobOutlook::kWaiting:
        // Behind another job on a queue that goes on, it is the server's; on a stopped queue,
        // the operator's; next in line, it is looked at again.
        if (ReadState(s) != 0) return 0;
        if (int stopped = s.StoppedQueue(); stopped < 0) return stopped;
        if (PrintsAnotherJobFirst(s.state)) return 0;
        break;
      case JobOutlook::kRetrying: {
        if (j.state == kHeld) s.heldForRetry = job;  // tried again after the operator's Enter
        const int stopped = ReadState(s) == 0 ? s.StoppedQueue() : 0;
        return stopped < 0 ? stopped : -EIO;
      }
      case JobOutlook::kFollow: break;
    }
    if (Clock::now() >= until) return 0;  // on its way, with no failure so far: the printer's now
  }
}

// What the server says of the job; false when it does not answer.
bool CupsPrinterDevice::ReadJob(Session& s, int job, JobReport& j) {
  static const char* const kWanted[] = {"job-state", "job-state-reasons", "job-hold-until", "job-printer-state-reasons",
                                        "time-at-processing"};
  ipp_t* request = s.NewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, kWanted);
  ReadyForRequest(s);
  ipp_t* response = cupsDoRequest(s.control, request, s.resource.c_str());
  if (!response || !Succeeded(cupsLastError())) {
    if (response) ippDelete(response);
    TimedOut(s);
    return false;
  }
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) j.state = ippGetInteger(a, 0);
  j.reasons = Keywords(response, "job-state-reasons");
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-hold-until", IPP_TAG_ZERO)) {
    if (const char* until = ippGetString(a, 0, nullptr)) j.holdUntil = until;
  }
  j.printerReasons = Keywords(response, "job-printer-state-reasons");
  if (ipp_attribute_t* a = ippFindAttribute(response, "time-at-processing", IPP_TAG_INTEGER))
    j.processingSince = ippGetInteger(a, 0);
  ippDelete(response);
  return true;
}

// The job that the printer failed and the server holds for a later try goes now: the
// operator has seen to the printer. Should the server not answer, it tries again by itself.
void CupsPrinterDevice::RetryListing() {
  if (!session_ || session_->heldForRetry == 0) return;
  Session& s = *session_;
  ipp_t* request = s.NewRequest(IPP_OP_RELEASE_JOB);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", std::exchange(s.heldForRetry, 0));
  ReadyForRequest(s);
  ipp_t* response = cupsDoRequest(s.control, request, s.resource.c_str());
  if (response) ippDelete(response);
  else TimedOut(s);
}

// True when the server has cancelled the job, or no longer has it to cancel.
bool CupsPrinterDevice::Cancel(Session& s, int job) {
  ipp_t* request = s.NewRequest(IPP_OP_CANCEL_JOB);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ReadyForRequest(s);
  ipp_t* response = cupsDoRequest(s.control, request, s.resource.c_str());
  const ipp_status_t status = cupsLastError();
  if (response) ippDelete(response);
  if (response &&
      (Succeeded(status) || status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_ERROR_NOT_POSSIBLE))
    return true;
  TimedOut(s);
  return false;
}

// Cancels the listings' jobs of this user on the queue that were left open: held, their
// document never ended, because a run or a connection ended with them open, or because the
// answer that would have given the job's number was lost. A job of another program, or one
// that a listing of another run streams right now, would be taken for one of them: one
// operator runs the program at a time.
void CupsPrinterDevice::CancelLeftOpen(Session& s) {
  static const char* const kWanted[] = {"job-id", "job-name", "job-state-reasons"};
  ipp_t* request = s.NewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  ReadyForRequest(s);
  ipp_t* response = cupsDoRequest(s.control, request, s.resource.c_str());
  if (!response || !Succeeded(cupsLastError())) {
    if (response) ippDelete(response);
    TimedOut(s);
    return;
  }
  std::vector<int> open;
  int job = 0;
  bool listing = false, incoming = false;
  auto take = [&] {
    if (job != 0 && listing && incoming) open.push_back(job);
    job = 0;
    listing = incoming = false;
  };
  // One group of attributes a job, each after a separator that has no name.
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* name = ippGetName(a);
    const std::string_view attribute = name ? name : "";
    if (attribute.empty()) take();
    if (attribute == "job-id") job = ippGetInteger(a, 0);
    if (attribute == "job-name") listing = Text(a, 0) == kJobTitle;
    if (attribute == "job-state-reasons") {
      for (int i = 0; i < ippGetCount(a); ++i) incoming = incoming || Text(a, i) == "job-incoming";
    }
  }
  take();
  ippDelete(response);
  for (int left : open)
    if (!Cancel(s, left)) return;  // a server that has stopped answering is not asked again
  s.createLost = false;
}

// Sets the deadline of the next request on the control connection. A connection on which a
// request was given up on is made again first, so that a late answer is not taken for the
// next one's.
void CupsPrinterDevice::ReadyForRequest(Session& s) {
  s.deadline = std::min(Clock::now() + deadline_, s.limit);
  if (std::exchange(s.controlAbandoned, false)) httpReconnect2(s.control, ConnectionTimeoutMs(deadline_), nullptr);
  WaitUntil(s.control, s.deadline);
}

bool CupsPrinterDevice::TimedOut(Session& s) {
  if (Clock::now() < s.deadline && httpError(s.control) != ETIMEDOUT) return false;
  s.controlAbandoned = true;
  return true;
}

// Within a short bound: a run that ends does not wait a whole deadline for a server that has
// gone; the next run's first connection cancels what is left.
void CupsPrinterDevice::Close() {
  if (!session_) return;
  Session& s = *session_;
  s.limit = std::min(s.limit, Clock::now() + kCloseBound);
  if (s.job != 0) {
    // The document's connection goes first; the job, which the server would keep for ever
    // without its end, is cancelled then.
    CloseStream(s);
    if (Cancel(s, s.job)) s.Ended();
  }
  if (s.createLost) CancelLeftOpen(s);
  session_.reset();
}

std::unique_ptr<PrinterDevice> MakeQueuePrinter(std::string destination) {
  return std::make_unique<CupsPrinterDevice>(std::move(destination));
}

void CancelOpenQueueJob() { SendCancelOnEnd(); }

}  // namespace quorvale
