// The file channel's files on this system: the current directory and POSIX calls. Names are
// handed to the system as UTF-8, so a name typed with code page 437 letters reads right in a
// directory listing.
#pragma once
#include "channels/file_system.h"

namespace quorvale {

class PosixFileSystem final : public FileSystem {
 public:
  int OpenExisting(const std::string& path) override;
  int Create(const std::string& path) override;
  int Truncate(int handle) override;
  long Write(int handle, const char* bytes, std::size_t count) override;
  int Close(int handle) override;
};

}  // namespace quorvale
