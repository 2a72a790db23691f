// The built program running on a pseudo-terminal of its own, 80x25, for the figures that only
// the real process can give: time to its first frame, and what it costs while it waits.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::bench {

class PtySession {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the program, with the arguments given, in a fresh empty directory. ok() tells
  // whether that worked.
  explicit PtySession(const std::string& binary, const std::vector<std::string>& arguments = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool ok() const { return pid_ > 0 && master_ >= 0; }
  Clock::time_point started() const { return started_; }

  // Reads output until it contains text or the time runs out; whether it was found.
  bool ReadUntil(std::string_view text, std::chrono::milliseconds limit);
  // Reads output until none has come for quiet, or limit passes.
  void ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
  // Types bytes at the program, as the keyboard would.
  bool Send(std::string_view bytes);
  // Keeps reading (so the program never blocks on a full terminal) for the whole duration.
  void Drain(std::chrono::milliseconds duration);
  // CPU time the program has used so far, in seconds; -1 if it cannot be read.
  double CpuSeconds() const;
  bool Running();

  const std::string& output() const { return output_; }

 private:
  // Reads what arrives within timeoutMs; false once the terminal has closed.
  bool ReadSome(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  std::string dir_;
  std::string output_;
  Clock::time_point started_;
};

}  // namespace quorvale::bench
