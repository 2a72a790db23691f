#include "channels/cups/prepared_cancel.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace quorvale {

namespace {

// How long the end of a run on a signal waits for the server to take the cancel: enough for a
// server a few hundred milliseconds away (a new connection and one answer); should it not make
// it, the next run cancels the job as it first connects.
constexpr int kCancelOnEndMs = 1000;

std::atomic<const PreparedCancel*> g_armed{nullptr};
static_assert(std::atomic<const PreparedCancel*>::is_always_lock_free);

ssize_t Append(void* context, ipp_uchar_t* buffer, size_t bytes) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(buffer), bytes);
  return static_cast<ssize_t>(bytes);
}

long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Waits for fd to become ready for events until the given time; false at the time or on an
// error.
bool WaitFor(int fd, short events, long until) {
  for (;;) {
    const long left = until - NowMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n > 0) return (p.revents & events) != 0;
    if (n < 0 && errno != EINTR) return false;
  }
}

// The server as the request names it: by its address, which a server always takes as its own.
std::string HostName(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "localhost";
  if (address.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]";
  }
  return text;
}

}  // namespace

bool PreparedCancel::Prepare(int connectionFd, const std::string& printerUri, const std::string& resource,
                             const std::string& user, int job) {
  addressLength_ = sizeof address_;
  if (connectionFd < 0 || getpeername(connectionFd, reinterpret_cast<sockaddr*>(&address_), &addressLength_) != 0)
    return false;
  ipp_t* ipp = ippNewRequest(IPP_OP_CANCEL_JOB);
  if (!ipp) return false;
  ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
  ippAddInteger(ipp, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
  std::string body;
  ipp_state_t state = IPP_STATE_IDLE;
  while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR) state = ippWriteIO(&body, Append, 1, nullptr, ipp);
  ippDelete(ipp);
  if (state != IPP_STATE_DATA) return false;
  // On the server's local socket the server can tell who sends it; elsewhere it goes by the
  // user named in the request, where its policy lets it.
  const std::string who = address_.ss_family == AF_LOCAL ? "Authorization: PeerCred " + user + "\r\n" : std::string();
  request_ = "POST " + resource + " HTTP/1.1\r\nHost: " + HostName(address_) + "\r\nContent-Type: application/ipp\r\n" +
             who + "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return true;
}

bool PreparedCancel::Send(int budgetMs) const {
  if (request_.empty()) return false;
  const long until = NowMs() + budgetMs;
  const int fd = socket(address_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answered = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address_), addressLength_) == 0 || errno == EINPROGRESS) {
    const char* data = request_.data();
    std::size_t left = request_.size();
    while (left > 0 && WaitFor(fd, POLLOUT, until)) {
      const ssize_t n = send(fd, data, left, MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EINTR) break;
      if (n > 0) {
        data += n;
        left -= static_cast<std::size_t>(n);
      }
    }
    char word[16];
    answered = left == 0 && WaitFor(fd, POLLIN, until) && read(fd, word, sizeof word) > 0;
  }
  close(fd);
  return answered;
}

void ArmCancelOnEnd(const PreparedCancel* cancel) { g_armed = cancel; }

void DisarmCancelOnEnd(const PreparedCancel* cancel) {
  const PreparedCancel* expected = cancel;
  g_armed.compare_exchange_strong(expected, nullptr);
}

void SendCancelOnEnd() {
  if (const PreparedCancel* cancel = g_armed.exchange(nullptr)) cancel->Send(kCancelOnEndMs);
}

}  // namespace quorvale
