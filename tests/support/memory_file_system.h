// A file system in memory, for whole-program scenarios that look at what was written. A file
// takes its name at Commit, whole, as on the real one.
#pragma once
#include <map>
#include <string>

#include "channels/file_system.h"

namespace quorvale::testing {

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  OpenedFile OpenForWriting(const std::string& path) override {
    handles_[++lastHandle_] = Handle{path, {}};
    return {lastHandle_, FileStep::Create};
  }
  long Write(int handle, const char* bytes, std::size_t count) override {
    handles_.at(handle).written.append(bytes, count);
    return static_cast<long>(count);
  }
  int Commit(int handle) override {
    Handle& h = handles_.at(handle);
    files[h.path] = h.written;
    handles_.erase(handle);
    return 0;
  }
  void Discard(int handle) override { handles_.erase(handle); }

  // Whether a new version of a file is still being written.
  bool Writing() const { return !handles_.empty(); }

 private:
  struct Handle {
    std::string path;
    std::string written;
  };
  std::map<int, Handle> handles_;
  int lastHandle_ = 2;
};

}  // namespace quorvale::testing
