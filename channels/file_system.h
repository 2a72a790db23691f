// The file system as the file channel reaches it. Each call gives 0 or a positive result, or
// the negated errno of the failure; the channel maps errno values onto its codes. Paths are
// code page 437 bytes with "/" between directory parts, relative to the current directory
// unless they start with "/"; a real file system turns them into its own names.
#pragma once
#include <cstddef>
#include <string>

namespace quorvale {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for writing, without creating or cutting it: a handle or -errno.
  virtual int OpenExisting(const std::string& path) = 0;
  // Creates a new empty file (fails if it exists): 0 or -errno.
  virtual int Create(const std::string& path) = 0;
  // Cuts the open file to length 0: 0 or -errno.
  virtual int Truncate(int handle) = 0;
  // Writes bytes: the count written, short when the system stopped part way (a full disk), or
  // -errno when it wrote nothing.
  virtual long Write(int handle, const char* bytes, std::size_t count) = 0;
  // Closes the handle: 0 or -errno.
  virtual int Close(int handle) = 0;
};

}  // namespace quorvale
