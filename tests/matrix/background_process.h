// A process that runs beside a test (an X server, a terminal emulator): started in a process
// group of its own with a chosen environment, its output kept in a log file, and the whole group
// ended when the object goes, however the test ends.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvale::testing {

class BackgroundProcess {
 public:
  // `environment` replaces the test's environment entirely ("NAME=value" each). When `fd3` is
  // not -1 the process gets it as its file descriptor 3.
  BackgroundProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const std::filesystem::path& log, int fd3 = -1);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Whether it is still running (it has not been reaped).
  bool Running();
  // Terminates the group (TERM, then KILL after a grace time) and reaps the process.
  void Stop();

 private:
  pid_t pid_ = -1;
};

// The environment a private emulator runs in: the search path and a UTF-8 locale (unless extra
// names another) from the test's own, nothing else of the user's (no HOME, no multiplexer, no
// display of theirs).
std::vector<std::string> PrivateEnvironment(const std::vector<std::string>& extra);

}  // namespace quorvale::testing
