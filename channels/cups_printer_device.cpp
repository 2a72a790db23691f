#include "channels/cups_printer_device.h"

#include <cups/cups.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "channels/queue_printer.h"
#include "channels/queue_state.h"

namespace quorvale {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait on the server looks at the deadline of the request under way (seconds).
constexpr double kWaitSlice = 0.05;

int KeepWaiting(http_t*, void* deadline) { return Clock::now() < *static_cast<Clock::time_point*>(deadline) ? 1 : 0; }

bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

bool IsAddress(std::string_view destination) { return destination.starts_with("ipp://"); }

}  // namespace

struct CupsPrinterDevice::Session {
  Session() = default;
  Session(const Session&) = delete;  // the handles are closed once, by the one owner
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (stream) httpClose(stream);
    if (control) httpClose(control);
    if (info) cupsFreeDestInfo(info);
    if (dest) cupsFreeDests(1, dest);
  }

  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  http_t* control = nullptr;  // the queue's state, creating and cancelling jobs
  http_t* stream = nullptr;   // the open job's document
  std::string printerUri;
  std::string host;  // the server: a name or address, or the path of a local socket
  int port = 0;
  http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  std::string resource;
  Clock::time_point deadline;  // of the request under way
  QueueState state;
  bool accepting = false;
  bool stateUnused = false;       // read while connecting, not yet looked at by a line
  bool controlAbandoned = false;  // a request on it was given up on: its answer may still come
  int job = 0;                    // the open job, 0 for none
  bool broken = false;            // the job's document stream failed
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
  ReadyForRequest(*session);
  session->info = cupsCopyDestInfo(session->control, session->dest);
  if (!session->info) return TimedOut(*session) ? -ETIMEDOUT : -ENOENT;
  session->stateUnused = true;
  if (strandedJob_ != 0) Cancel(*session, std::exchange(strandedJob_, 0));
  session_ = std::move(session);
  return 0;
}

// The destination and a connection to its server, on which the state is read before each
// line and jobs are created and cancelled. An open job's document has a connection of its own
// to the same server.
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
    if (!ConnectTo(s, false)) return failed();
    s.dest = cupsGetDestWithURI(nullptr, destination_.c_str());
  } else {
    // The server the client library finds as it normally does (the user's and the system's
    // client settings), a local socket or a host; a named queue there, or the default
    // destination the way lp picks it.
    s.host = cupsServer();
    s.port = ippPort();
    s.encryption = cupsEncryption();
    if (!ConnectTo(s, false)) return failed();
    s.deadline = deadline;
    cups_dest_t* named = cupsGetNamedDest(s.control, destination_.empty() ? nullptr : destination_.c_str(), nullptr);
    if (!named) return failed();
    const char* uri = cupsGetOption("printer-uri-supported", named->num_options, named->options);
    if (uri && httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                               &port, resource, sizeof resource) >= HTTP_URI_STATUS_OK) {
      s.printerUri = uri;
      s.resource = resource;
      // Known by its address from here on, on the server it was found on.
      s.dest = cupsGetDestWithURI(named->name, uri);
    }
    cupsFreeDests(1, named);
  }
  return s.dest && !s.printerUri.empty() ? 0 : failed();
}

// A connection to the destination's server that gives up at the deadline of each request;
// false when the server cannot be reached in time.
bool CupsPrinterDevice::ConnectTo(Session& s, bool forDocument) {
  http_t*& connection = forDocument ? s.stream : s.control;
  const auto ms = static_cast<int>(std::max<long long>(deadline_.count(), 1));
  connection = httpConnect2(s.host.c_str(), s.port, nullptr, AF_UNSPEC, s.encryption, 1, ms, nullptr);
  if (!connection) return false;
  httpSetTimeout(connection, kWaitSlice, KeepWaiting, &s.deadline);
  return true;
}

// One request: the queue's state, its reasons and whether it takes jobs. -ENOENT when the
// queue is not there, -EACCES when asking is refused, -ETIMEDOUT, or -EPIPE when the server
// cannot be reached.
int CupsPrinterDevice::ReadState(Session& s) {
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"};
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, s.printerUri.c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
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
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(a); ++i)
      if (const char* reason = ippGetString(a, i, nullptr)) s.state.reasons.emplace_back(reason);
  }
  ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  s.accepting = !accepting || ippGetBoolean(accepting, 0);
  ippDelete(response);
  return 0;
}

int CupsPrinterDevice::BeginLine() {
  if (!session_) return -EBADF;
  Session& s = *session_;
  if (s.broken) return -EPIPE;
  if (!std::exchange(s.stateUnused, false)) {
    if (int read = ReadState(s); read < 0) return read == -ENOENT ? -EACCES : read;  // a queue removed is refused
  }
  if (int condition = QueueStateErrno(s.state); condition < 0) return condition;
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

// Creates the listing's job and begins its one document, raw so that the bytes reach the
// printer as they are sent.
int CupsPrinterDevice::StartJob(Session& s) {
  const std::string title(kJobTitle);
  int job = 0;
  ReadyForRequest(s);
  const ipp_status_t created = cupsCreateDestJob(s.control, s.dest, s.info, &job, title.c_str(), 0, nullptr);
  if (!Succeeded(created) || job == 0) {
    if (TimedOut(s)) return -ETIMEDOUT;
    if (created >= IPP_STATUS_ERROR_INTERNAL && created != IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) return -EPIPE;
    return -EACCES;
  }
  s.deadline = Clock::now() + deadline_;
  const bool started =
      ConnectTo(s, true) && cupsStartDestDocument(s.stream, s.dest, s.info, job, title.c_str(), CUPS_FORMAT_RAW, 0,
                                                  nullptr, 1) == HTTP_STATUS_CONTINUE;
  if (!started) {
    const int failure = Clock::now() >= s.deadline ? -ETIMEDOUT : -EPIPE;
    CloseStream(s);
    Cancel(s, job);
    return failure;
  }
  s.job = job;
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
  if (cupsWriteRequestData(s.stream, &data, 1) != HTTP_STATUS_CONTINUE) return StreamFailure(s);
  if (byte == '\n' && httpFlushWrite(s.stream) < 0) return StreamFailure(s);
  return 1;
}

int CupsPrinterDevice::StreamFailure(Session& s) {
  s.broken = true;
  return httpError(s.stream) == ETIMEDOUT || Clock::now() >= s.deadline ? -ETIMEDOUT : -EPIPE;
}

int CupsPrinterDevice::Status() { return -ENOTTY; }

int CupsPrinterDevice::EndListing() {
  if (!session_ || session_->job == 0) return 0;
  Session& s = *session_;
  if (s.broken) return -EPIPE;
  s.deadline = Clock::now() + deadline_;
  const ipp_status_t finished = cupsFinishDestDocument(s.stream, s.dest, s.info);
  if (!Succeeded(finished)) {
    s.broken = true;
    return Clock::now() >= s.deadline ? -ETIMEDOUT : -EPIPE;
  }
  s.job = 0;
  CloseStream(s);
  return 0;
}

void CupsPrinterDevice::Cancel(Session& s, int job) {
  ReadyForRequest(s);
  if (Succeeded(cupsCancelDestJob(s.control, s.dest, job))) return;
  TimedOut(s);
  strandedJob_ = job;
}

// Sets the deadline of the next request on the control connection. A connection on which a
// request was given up on is made again first, so that a late answer is not taken for the
// next one's.
void CupsPrinterDevice::ReadyForRequest(Session& s) {
  s.deadline = Clock::now() + deadline_;
  if (std::exchange(s.controlAbandoned, false))
    httpReconnect2(s.control, static_cast<int>(std::max<long long>(deadline_.count(), 1)), nullptr);
}

bool CupsPrinterDevice::TimedOut(Session& s) {
  if (Clock::now() < s.deadline && httpError(s.control) != ETIMEDOUT) return false;
  s.controlAbandoned = true;
  return true;
}

void CupsPrinterDevice::Close() {
  if (!session_) return;
  if (session_->job != 0) {
    // The document's connection goes first; the job, which the server would keep for ever
    // without its end, is cancelled then.
    CloseStream(*session_);
    Cancel(*session_, session_->job);
  }
  session_.reset();
}

std::unique_ptr<PrinterDevice> MakeQueuePrinter(std::string destination) {
  return std::make_unique<CupsPrinterDevice>(std::move(destination));
}

}  // namespace quorvale
