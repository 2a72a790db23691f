// A loopback TCP relay that hands every byte on after a fixed delay, each way: a server as far
// away as the delay makes it, for figures of what the distance costs. With a gap, each piece
// of the server's answers (what one read of it gives) goes on no sooner than that long after
// the piece before: a server whose answers arrive in pieces, as over a slow or lossy link.
// Bytes keep their order and a connection closed on one side is closed on the other once its
// bytes are through.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvale::testing {

class DelayRelay {
 public:
  DelayRelay(int targetPort, std::chrono::milliseconds delay,
             std::chrono::milliseconds answerPieceGap = std::chrono::milliseconds(0));
  ~DelayRelay();
  DelayRelay(const DelayRelay&) = delete;
  DelayRelay& operator=(const DelayRelay&) = delete;

  // The loopback port it listens on; 0 when it could not start.
  int port() const { return port_; }

 private:
  struct Direction;
  void Accept();
  void Relay(int client);

  int target_;
  std::chrono::milliseconds delay_;
  std::chrono::milliseconds gap_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;  // guards what follows
  std::vector<std::shared_ptr<Direction>> directions_;
  std::vector<std::thread> threads_;
};

}  // namespace quorvale::testing
