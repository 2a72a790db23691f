// The file system as the file channel reaches it. Each call gives 0 or a positive result, or
// the negated errno of the failure; the channel maps errno values onto its codes. Paths are
// code page 437 bytes with "/" between directory parts, relative to the current directory
// unless they start with "/"; a real file system turns them into its own names.
#pragma once
#include <cstddef>
#include <string>

#include "channels/errno_codes.h"

namespace quorvale {

// What opening a file for writing handed back: the handle, or -errno and the step that failed.
struct OpenedFile {
  int handle = -1;
  FileStep failedAt = FileStep::OpenExisting;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens the file of that name for writing a new version of it, the name left as it is: an
  // earlier file keeps its contents, and a new one does not appear, until Commit.
  virtual OpenedFile OpenForWriting(const std::string& path) = 0;
  // Writes bytes to the new version: the count written, short when the system stopped part
  // way (a full disk), or -errno when it wrote nothing.
  virtual long Write(int handle, const char* bytes, std::size_t count) = 0;
  // Puts the new version, whole, in the place of the name and closes the handle: 0 or -errno.
  // On a failure the name holds what it held before, and the handle is closed all the same.
  virtual int Commit(int handle) = 0;
  // Closes the handle and drops the new version: the name holds what it held before.
  virtual void Discard(int handle) = 0;
};

}  // namespace quorvale
