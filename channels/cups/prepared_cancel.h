// The cancelling of an open job, made ready while the job is open so that it can still be
// sent as the process ends on a signal, when nothing but plain system calls may run: the
// server's address and the whole request, put together in advance.
#pragma once
#include <sys/socket.h>

#include <string>

namespace quorvale {

class PreparedCancel {
 public:
  // Made ready for the job on the server at the other end of connectionFd (a socket of the
  // client library's connection to it). False when the address cannot be had.
  bool Prepare(int connectionFd, const std::string& printerUri, const std::string& resource, const std::string& user,
               int job);

  // Async-signal-safe: connects anew, sends the request and waits for the first word of the
  // answer, all within budgetMs. True when the server answered.
  bool Send(int budgetMs) const;

  const std::string& request() const { return request_; }

 private:
  sockaddr_storage address_{};
  socklen_t addressLength_ = 0;
  std::string request_;
};

// The one prepared cancel that a signal that ends the run sends, if any: armed while a
// listing's job is open. Arming it again replaces it; Disarm before it goes.
void ArmCancelOnEnd(const PreparedCancel* cancel);
void DisarmCancelOnEnd(const PreparedCancel* cancel);

// Async-signal-safe: sends the armed cancel, if any, within the bound that a run's end takes
// for it.
void SendCancelOnEnd();

}  // namespace quorvale
