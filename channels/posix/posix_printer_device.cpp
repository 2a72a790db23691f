#include "channels/posix/posix_printer_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "base/deadline.h"

namespace quorvale {

namespace {

// The printer driver's requests (parallel and USB printers share them).
constexpr unsigned long kReportErrors = 0x0604;  // fail a write on a bad status instead of retrying
constexpr unsigned long kCareful = 0x0609;       // count paper out and off-line as errors too
constexpr unsigned long kGetStatus = 0x060b;

constexpr std::chrono::milliseconds kBusyPause{20};

}  // namespace

PosixPrinterDevice::PosixPrinterDevice(std::string path, std::chrono::milliseconds deadline)
    : path_(std::move(path)), deadline_(deadline) {}

PosixPrinterDevice::~PosixPrinterDevice() { Close(); }

int PosixPrinterDevice::Open() {
  if (fd_ >= 0) return 0;
  // Never O_CREAT: a missing printer must not turn into a file of that name. Non-blocking, so
  // that no call waits on the printer without our deadline (and a pipe without a reader is
  // refused instead of waited on); appending, so a file standing in for it collects the output.
  int fd;
  do fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  // Both settings stay with the device after a close, so they are set on every connection.
  // Anything that is not a printer refuses them, which is fine.
  int on = 1;
  ioctl(fd, kReportErrors, on);
  ioctl(fd, kCareful, on);
  struct stat info {};
  is_device_ = fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
  fd_ = fd;
  return 0;
}

int PosixPrinterDevice::WriteByte(std::uint8_t byte) {
  if (fd_ < 0) return -EBADF;
  const Deadline deadline = Deadline::In(deadline_);
  for (;;) {
    ssize_t n = write(fd_, &byte, 1);
    if (n == 1) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -errno;
    // Busy: nothing went out. Try again until the deadline.
    const std::chrono::milliseconds left{deadline.MillisecondsLeft()};
    if (left.count() == 0) return 0;
    std::this_thread::sleep_for(std::min(kBusyPause, left));
  }
  // A USB printer takes the byte in the background; wait until it has (within the same
  // deadline), so that a line is on the printer when PutLine returns. Should it still be busy,
  // the next byte finds it so and reports the time-out. Only a device is waited on like this:
  // a pipe standing in for the printer reports room only by whole pages.
  if (!is_device_) return 1;
  pollfd p{fd_, POLLOUT, 0};
  while (poll(&p, 1, deadline.MillisecondsLeft()) < 0 && errno == EINTR) {
  }
  return 1;
}

int PosixPrinterDevice::Status() {
  if (fd_ < 0) return -EBADF;
  int status = 0;
  if (ioctl(fd_, kGetStatus, &status) < 0) return -errno;
  return status & 0xff;
}

void PosixPrinterDevice::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

}  // namespace quorvale
