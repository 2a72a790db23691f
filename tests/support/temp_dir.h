// A fresh directory that the test works in: made current for the test's lifetime, removed after,
// unless the test failed.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::testing {

// A test's scratch directory goes once the test has passed. After a failure it stays, named on
// standard error, so that the logs and pictures a failure message points to can still be read.
inline void RemoveUnlessTestFailed(const std::filesystem::path& directory) {
  if (directory.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(directory, ec)) return;
  if (::testing::Test::HasFailure()) {
    std::cerr << "the failed test's files are kept in " << directory.string() << "\n";
    return;
  }
  std::filesystem::remove_all(directory, ec);
}

class ScopedWorkDir {
 public:
  ScopedWorkDir() : old_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
  ~ScopedWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    RemoveUnlessTestFailed(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in a directory, dot files included, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return {names.begin(), names.end()};
}

}  // namespace quorvale::testing
