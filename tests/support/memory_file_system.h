// A file system in memory, for whole-program scenarios that look at what was written.
#pragma once
#include <cerrno>
#include <map>
#include <string>

#include "channels/file_system.h"

namespace quorvale::testing {

// Contents are kept by path in files, which tests can fill and read directly; a handle is just a
// path and a position. OpenExisting and Create report failure as a negative errno value.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  int OpenExisting(const std::string& path) override {
    if (!files.count(path)) return -ENOENT;
    // Numbers start at 3 and are not reused after Close.
    handles_[++lastHandle_] = Handle{path, 0};
    return lastHandle_;
  }
  int Create(const std::string& path) override {
    if (files.count(path)) return -EEXIST;
    files[path] = "";
    return 0;
  }
  int Truncate(int handle) override {
    files[handles_.at(handle).path].clear();
    return 0;
  }
  long Write(int handle, const char* bytes, std::size_t count) override {
    Handle& h = handles_.at(handle);
    std::string& f = files[h.path];
    // Overwrites what is there and extends the rest: 5 bytes at position 4 of a 6-byte file
    // replace 2 and leave 9.
    f.replace(h.position, std::min(count, f.size() - h.position), bytes, count);
    h.position += count;
    return static_cast<long>(count);
  }
  int Close(int handle) override {
    handles_.erase(handle);
    return 0;
  }

 private:
  struct Handle {
    std::string path;
    std::size_t position = 0;
  };
  std::map<int, Handle> handles_;
  int lastHandle_ = 2;
};

}  // namespace quorvale::testing
