// The file channel's files on this system: the current directory and POSIX calls. Names are
// handed to the system as UTF-8, so a name typed with code page 437 letters reads right in a
// directory listing.
//
// A new version of a regular file is written as a file of its own in the same directory (on
// Linux one with no name at all until it is whole) and renamed over the name at Commit, with
// the earlier file's mode. A name that is a symbolic link is resolved first: the link stays
// and the file it leads to is replaced. Where the directory takes no new file but the file may
// be written (or the file is no regular file: a device, a pipe), the file is written in place
// as before, cut at the first write.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>

#include "channels/file_system.h"

namespace quorvale {

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem() = default;
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  OpenedFile OpenForWriting(const std::string& path) override;
  long Write(int handle, const char* bytes, std::size_t count) override;
  int Commit(int handle) override;
  void Discard(int handle) override;

 private:
  struct NewVersion {
    std::string target;       // the name it is to take (the file a link leads to), "" in place
    std::string tempName;     // its own name meanwhile, "" while it has none
    bool cutPending = false;  // in place: the old contents go at the first write
  };
  OpenedFile Replace(int existing, const std::string& name);
  OpenedFile CreateBeside(const std::string& target, mode_t mode, bool keepMode, uid_t owner, gid_t group);
  int NameTheNewVersion(int handle, NewVersion& version);

  std::map<int, NewVersion> versions_;
  unsigned nextTemp_ = 0;
};

}  // namespace quorvale
