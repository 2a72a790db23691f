// What a directory holds, all the way down, so that two moments can be compared: which
// entries came, went or changed kind.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorvale::testing {

using TreeSnapshot = std::map<std::filesystem::path, std::filesystem::file_type>;

inline TreeSnapshot SnapshotTree(const std::filesystem::path& root) {
  TreeSnapshot entries;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    entries[it->path()] = it->symlink_status(ec).type();
  return entries;
}

struct TreeChanges {
  std::vector<std::filesystem::path> added, removed, changedKind;
};

inline TreeChanges CompareTrees(const TreeSnapshot& before, const TreeSnapshot& after) {
  TreeChanges changes;
  for (const auto& [path, type] : after) {
    auto old = before.find(path);
    if (old == before.end()) changes.added.push_back(path);
    else if (old->second != type) changes.changedKind.push_back(path);
  }
  for (const auto& [path, type] : before)
    if (!after.count(path)) changes.removed.push_back(path);
  return changes;
}

}  // namespace quorvale::testing
