// The soak's file system: the real one in the current directory, with two additions. It
// keeps every name the program asks for, as the system would receive it. And it refuses,
// without touching the disk, every name with a directory part: the program writes only in
// its current directory, so such a name is a fault; it is recorded for the test to fail on,
// and random names must not reach the root of the machine that runs the tests. Failures can
// be switched on for a run.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "base/cp437.h"
#include "channels/posix/posix_file_system.h"

namespace quorvale::testing {

class SoakFileSystem : public FileSystem {
 public:
  enum class Fault { None, ShortWrite, WriteRefused, CloseFails, CreateRefused, DiskNotReady };
  static constexpr int kFaultKinds = 6;
  Fault fault = Fault::None;

  std::set<std::string> namesAsked;  // as the system receives them (UTF-8)
  std::set<std::string> outside;     // names that would leave the directory
  int filesCreated = 0;
  int filesReplaced = 0;
  long bytesWritten = 0;

  OpenedFile OpenForWriting(const std::string& path) override {
    if (!Admit(path)) return {-ENOENT, FileStep::Create};
    if (fault == Fault::DiskNotReady) return {-EIO, FileStep::OpenExisting};
    const bool exists = ::access(Cp437ToUtf8(path).c_str(), F_OK) == 0;
    if (!exists && fault == Fault::CreateRefused) return {-EACCES, FileStep::Create};
    const OpenedFile opened = real_.OpenForWriting(path);
    if (opened.handle >= 0) ++(exists ? filesReplaced : filesCreated);
    return opened;
  }
  long Write(int handle, const char* bytes, std::size_t count) override {
    if (fault == Fault::WriteRefused) return -EIO;
    long r = fault == Fault::ShortWrite && count > 1 ? real_.Write(handle, bytes, count / 2)
                                                     : real_.Write(handle, bytes, count);
    if (r > 0) bytesWritten += r;
    return r;
  }
  int Commit(int handle) override {
    if (fault == Fault::CloseFails) {
      real_.Discard(handle);
      return -EIO;
    }
    return real_.Commit(handle);
  }
  void Discard(int handle) override { real_.Discard(handle); }

 private:
  // Whether the name stays in the current directory: no separator, and not the directory
  // itself or its parent.
  bool Admit(const std::string& path) {
    const std::string name = Cp437ToUtf8(path);
    namesAsked.insert(name);
    const bool leaves = name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos;
    if (leaves) outside.insert(name);
    return !leaves;
  }

  PosixFileSystem real_;
};

}  // namespace quorvale::testing
