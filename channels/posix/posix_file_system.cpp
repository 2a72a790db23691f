#include "channels/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/cp437.h"

namespace quorvale {

int PosixFileSystem::OpenExisting(const std::string& path) {
  const std::string name = Cp437ToUtf8(path);
  // Non-blocking only while opening: a file under a lease then reports the holder at once
  // (EWOULDBLOCK) instead of waiting, and a pipe of that name without a reader gives ENXIO
  // instead of hanging. The writes themselves block as usual.
  int fd;
  do fd = open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int PosixFileSystem::Create(const std::string& path) {
  const std::string name = Cp437ToUtf8(path);
  int fd;
  do fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  // A umask without owner write would leave a file that the channel cannot open again for
  // writing, now or in any later run: the owner keeps write, whatever else the umask takes.
  struct stat st {};
  if (fstat(fd, &st) == 0 && (st.st_mode & S_IWUSR) == 0) fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
  close(fd);
  return 0;
}

int PosixFileSystem::Truncate(int handle) {
  int r;
  do r = ftruncate(handle, 0);
  while (r < 0 && errno == EINTR);
  return r < 0 ? -errno : 0;
}

long PosixFileSystem::Write(int handle, const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = write(handle, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // What went in stays in; the caller learns of the stop from the short count.
    if (n < 0) return done > 0 ? static_cast<long>(done) : -errno;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

int PosixFileSystem::Close(int handle) {
  // Linux has closed the descriptor even when close reports EINTR; retrying could close another.
  if (close(handle) < 0 && errno != EINTR) return -errno;
  return 0;
}

}  // namespace quorvale
