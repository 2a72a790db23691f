// A file system in memory that fails where a test says and keeps a log of what reached it, for
// the conditions a real disk will not produce on demand (and that root would walk past).
#pragma once
#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace quorvale::testing {

class ScriptedFileSystem : public MemoryFileSystem {
 public:
  // errno values; 0 lets the call through. openError is what opening the name gives; a name
  // with no file behind it is created beside, and createError is what that gives.
  int openError = 0;
  int createError = 0;
  int writeError = 0;
  int commitError = 0;
  // Bytes the disk still takes; a write beyond them is cut short.
  std::size_t room = std::numeric_limits<std::size_t>::max();

  // "open P", "write N", "commit", "discard", in the order they came.
  std::vector<std::string> log;

  OpenedFile OpenForWriting(const std::string& path) override {
    log.push_back("open " + path);
    if (openError) return {-openError, FileStep::OpenExisting};
    if (createError && !files.count(path)) return {-createError, FileStep::Create};
    return MemoryFileSystem::OpenForWriting(path);
  }
  long Write(int handle, const char* bytes, std::size_t count) override {
    log.push_back("write " + std::to_string(count));
    if (writeError) return -writeError;
    std::size_t taken = std::min(count, room);
    room -= taken;
    return MemoryFileSystem::Write(handle, bytes, taken);
  }
  int Commit(int handle) override {
    log.push_back("commit");
    if (commitError) {
      MemoryFileSystem::Discard(handle);
      return -commitError;
    }
    return MemoryFileSystem::Commit(handle);
  }
  void Discard(int handle) override {
    log.push_back("discard");
    MemoryFileSystem::Discard(handle);
  }
};

}  // namespace quorvale::testing
