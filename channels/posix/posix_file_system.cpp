#include "channels/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "base/cp437.h"

namespace quorvale {

namespace {

int OpenRetrying(const std::string& name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(name.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

// Linux has closed the descriptor even when close reports EINTR; retrying could close another.
int CloseHandle(int handle) { return ::close(handle) < 0 && errno != EINTR ? -errno : 0; }

std::string DirectoryOf(const std::string& name) {
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// The name the new version is to take: the file that a symbolic link leads to, else the name.
std::string TargetOf(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return name;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// A file with no name can be given one only through /proc (AT_EMPTY_PATH needs a privilege).
bool UnnamedFilesCanBeNamed() { return ::access("/proc/self/fd", X_OK) == 0; }

}  // namespace

PosixFileSystem::~PosixFileSystem() {
  while (!versions_.empty()) Discard(versions_.begin()->first);
}

OpenedFile PosixFileSystem::OpenForWriting(const std::string& path) {
  const std::string name = Cp437ToUtf8(path);
  // Non-blocking only while opening: a file under a lease then reports the holder at once
  // (EWOULDBLOCK) instead of waiting, and a pipe of that name without a reader gives ENXIO
  // instead of hanging. The writes themselves block as usual. Opening it for writing also
  // asks whether the file may be written at all.
  const int existing = OpenRetrying(name, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (existing >= 0) return Replace(existing, name);
  if (existing != -ENOENT) return {existing, FileStep::OpenExisting};
  // No file, yet a name that is there: a link that leads nowhere.
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0) return {-ENOENT, FileStep::OpenExisting};
  return CreateBeside(name, 0666, false, 0, 0);
}

OpenedFile PosixFileSystem::Replace(int existing, const std::string& name) {
  struct stat st {};
  if (::fstat(existing, &st) != 0) {
    const int err = errno;
    CloseHandle(existing);
    return {-err, FileStep::OpenExisting};
  }
  auto inPlace = [&](bool cut) {
    const int flags = ::fcntl(existing, F_GETFL);
    if (flags >= 0) ::fcntl(existing, F_SETFL, flags & ~O_NONBLOCK);
    versions_[existing] = NewVersion{"", "", cut};
    return OpenedFile{existing, FileStep::OpenExisting};
  };
  if (!S_ISREG(st.st_mode)) return inPlace(false);
  const OpenedFile created = CreateBeside(TargetOf(name), st.st_mode & 07777, true, st.st_uid, st.st_gid);
  if (created.handle >= 0) {
    CloseHandle(existing);
    return created;
  }
  // A directory that takes no new file, holding a file that may be written.
  if (created.handle == -EACCES || created.handle == -EPERM) return inPlace(true);
  CloseHandle(existing);
  return created;
}

OpenedFile PosixFileSystem::CreateBeside(const std::string& target, mode_t mode, bool keepMode, uid_t owner,
                                         gid_t group) {
  const std::string directory = DirectoryOf(target);
  std::string tempName;
  int fd = -EOPNOTSUPP;
#ifdef O_TMPFILE
  // Unnamed until it is whole: a killed process leaves nothing behind.
  if (UnnamedFilesCanBeNamed()) fd = OpenRetrying(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#endif
  if (fd == -EOPNOTSUPP || fd == -EISDIR) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      tempName = directory + "/.quorvale-" + std::to_string(::getpid()) + "-" + std::to_string(nextTemp_++);
      fd = OpenRetrying(tempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
      if (fd != -EEXIST) break;
    }
  }
  if (fd < 0) return {fd, FileStep::Create};
  struct stat st {};
  if (keepMode) {
    // The earlier file's owner where the system allows it, and its mode (after the owner, which
    // would clear the set-id bits).
    if (::fstat(fd, &st) == 0 && (st.st_uid != owner || st.st_gid != group)) {
      [[maybe_unused]] const int chowned = ::fchown(fd, owner, group);
    }
    ::fchmod(fd, mode);
  } else if (::fstat(fd, &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
    // A umask without owner write would leave a file that the channel cannot open again for
    // writing, now or in any later run: the owner keeps write, whatever else the umask takes.
    ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
  }
  versions_[fd] = NewVersion{target, tempName, false};
  return {fd, FileStep::Create};
}

long PosixFileSystem::Write(int handle, const char* bytes, std::size_t count) {
  const auto version = versions_.find(handle);
  if (version != versions_.end() && version->second.cutPending) {
    int r;
    do r = ::ftruncate(handle, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0) return -errno;
    version->second.cutPending = false;
  }
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // What went in stays in; the caller learns of the stop from the short count.
    if (n < 0) return done > 0 ? static_cast<long>(done) : -errno;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

// A name for an unnamed file, beside the name it is to take, for the moment of the rename.
int PosixFileSystem::NameTheNewVersion(int handle, NewVersion& version) {
  const std::string self = "/proc/self/fd/" + std::to_string(handle);
  const std::string directory = DirectoryOf(version.target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = directory + "/.quorvale-" + std::to_string(::getpid()) + "-" + std::to_string(nextTemp_++);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      version.tempName = std::move(name);
      return 0;
    }
    if (errno != EEXIST) return -errno;
  }
  return -EEXIST;
}

int PosixFileSystem::Commit(int handle) {
  const auto found = versions_.find(handle);
  if (found == versions_.end()) return CloseHandle(handle);
  NewVersion version = std::move(found->second);
  versions_.erase(found);
  if (version.target.empty()) {
    int cut = 0;
    if (version.cutPending && ::ftruncate(handle, 0) != 0) cut = -errno;
    const int closed = CloseHandle(handle);
    return cut < 0 ? cut : closed;
  }
  // On the disk before it takes the name, so that a crash leaves the old file or the new one.
  int failure = ::fsync(handle) == 0 ? 0 : -errno;
  if (failure == 0 && version.tempName.empty()) failure = NameTheNewVersion(handle, version);
  if (failure == 0 && ::rename(version.tempName.c_str(), version.target.c_str()) != 0) failure = -errno;
  if (failure < 0 && !version.tempName.empty()) ::unlink(version.tempName.c_str());
  const int closed = CloseHandle(handle);
  return failure < 0 ? failure : closed;
}

void PosixFileSystem::Discard(int handle) {
  const auto found = versions_.find(handle);
  if (found != versions_.end()) {
    if (!found->second.tempName.empty()) ::unlink(found->second.tempName.c_str());
    versions_.erase(found);
  }
  CloseHandle(handle);
}

}  // namespace quorvale
