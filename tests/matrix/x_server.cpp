#include "matrix/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace quorvale::testing {

XServer::XServer(const std::filesystem::path& directory, const std::string& name) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Large enough for any of the emulators at 80 x 25 with a 10-point font; no network, and no
  // reset when the last client leaves (the emulator may start after the first one has gone).
  server_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                                         "1280x800x24", "-nolisten", "tcp", "-noreset"},
                                                PrivateEnvironment({}), directory / ("xvfb-" + name + ".log"), fds[1]);
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (server_->started() && poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

}  // namespace quorvale::testing
