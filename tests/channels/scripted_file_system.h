// A file system in memory that fails where a test says and keeps a log of what reached it, for
// the conditions a real disk will not produce on demand (and that root would walk past).
#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace quorvale::testing {

class ScriptedFileSystem : public MemoryFileSystem {
 public:
  // errno values; 0 lets the call through. openErrors is taken from the front, one per call.
  std::deque<int> openErrors;
  int createError = 0;
  int truncateError = 0;
  int writeError = 0;
  int closeError = 0;
  // Bytes the disk still takes; a write beyond them is cut short.
  std::size_t room = std::numeric_limits<std::size_t>::max();

  // "open P", "create P", "truncate", "write N", "close", in the order they came.
  std::vector<std::string> log;

  int OpenExisting(const std::string& path) override {
    log.push_back("open " + path);
    int err = 0;
    if (!openErrors.empty()) {
      err = openErrors.front();
      openErrors.pop_front();
    }
    return err ? -err : MemoryFileSystem::OpenExisting(path);
  }
  int Create(const std::string& path) override {
    log.push_back("create " + path);
    return createError ? -createError : MemoryFileSystem::Create(path);
  }
  int Truncate(int handle) override {
    log.push_back("truncate");
    return truncateError ? -truncateError : MemoryFileSystem::Truncate(handle);
  }
  long Write(int handle, const char* bytes, std::size_t count) override {
    log.push_back("write " + std::to_string(count));
    if (writeError) return -writeError;
    std::size_t taken = std::min(count, room);
    room -= taken;
    return MemoryFileSystem::Write(handle, bytes, taken);
  }
  int Close(int handle) override {
    log.push_back("close");
    MemoryFileSystem::Close(handle);
    return closeError ? -closeError : 0;
  }
};

}  // namespace quorvale::testing
