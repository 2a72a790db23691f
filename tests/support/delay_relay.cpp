/*
 * Relays loopback TCP connections to a target port, holding each piece back for a set time. The
 * acceptor thread takes a client, connects to the target and sets up two directions, each with a
 * reader and a writer thread. The reader stamps what it reads with the time it may go on and
 * queues it; the writer sleeps until then and sends it. Destruction ends the acceptor first, then
 * stops the directions, joins their threads and only then closes the sockets.
 */
#include "support/delay_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <string>

namespace quorvale::testing {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

}  // namespace

// One way of one connection: what was read, each piece with the time it may go on; an empty
// piece is the end.
struct DelayRelay::Direction {
  int from = -1;
  int to = -1;
  // Guards pieces and stopping, which the reader, the writer and Stop share.
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::pair<Clock::time_point, std::string>> pieces;
  bool stopping = false;

  void Read(std::chrono::milliseconds delay, std::chrono::milliseconds gap) {
    char buffer[16384];
    // Set one gap back, so that the first piece waits for the delay alone.
    Clock::time_point last = Clock::now() - gap;
    for (;;) {
      const ssize_t n = read(from, buffer, sizeof buffer);
      std::lock_guard<std::mutex> lock(mutex);
      // With a delay of 50 ms and a gap of 20, pieces read at 0 and 5 ms go on at 50 and 70, not
      // 55.
      last = std::max(Clock::now() + delay, last + gap);
      // A read error queues the empty end piece too, just as an orderly close does.
      pieces.emplace_back(last, n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "");
      ready.notify_one();
      if (n <= 0) return;
    }
  }

  void Write() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [this] { return stopping || !pieces.empty(); });
      if (stopping) return;
      auto [at, piece] = std::move(pieces.front());
      pieces.pop_front();
      // Sleeping with the lock held would block the reader, and later pieces would be stamped
      // late.
      lock.unlock();
      std::this_thread::sleep_until(at);
      if (piece.empty()) {
        // Closes only the sending half, so answers can still come back the other way.
        shutdown(to, SHUT_WR);
        return;
      }
      for (std::size_t sent = 0; sent < piece.size();) {
        const ssize_t n = send(to, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
      }
    }
  }

  void Stop() {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    ready.notify_one();
    // Wakes a reader blocked in read, which would otherwise never let the destructor join it.
    shutdown(from, SHUT_RDWR);
  }
};

DelayRelay::DelayRelay(int targetPort, std::chrono::milliseconds delay, std::chrono::milliseconds answerPieceGap)
    : target_(targetPort), delay_(delay), gap_(answerPieceGap) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

DelayRelay::~DelayRelay() {
  stopping_ = true;
  // Once the acceptor has ended, no more directions or threads can be added. It is not joinable
  // when the constructor returned early.
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& d : directions_) d->Stop();
  }
  for (std::thread& t : threads_) t.join();
  for (const auto& d : directions_) close(d->from);  // each socket is the "from" of one direction
  close(listener_);
}

void DelayRelay::Accept() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 20 ms timeout lets the loop notice stopping_ when no client comes.
    if (poll(&p, 1, 20) <= 0) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) Relay(client);
  }
}

void DelayRelay::Relay(int client) {
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(target_);
  if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(server);
    close(client);
    return;
  }
  auto out = std::make_shared<Direction>();
  out->from = client;
  out->to = server;
  auto back = std::make_shared<Direction>();
  back->from = server;
  back->to = client;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& d : {out, back}) {
    directions_.push_back(d);
    const std::chrono::milliseconds gap = d == back ? gap_ : std::chrono::milliseconds(0);
    threads_.emplace_back([d, delay = delay_, gap] { d->Read(delay, gap); });
    threads_.emplace_back([d] { d->Write(); });
  }
}

}  // namespace quorvale::testing
