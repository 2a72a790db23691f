// The soak's one source of chance. The generator's sequence is fixed by its definition, and
// nothing here goes through the library's distributions (whose results differ between
// libraries), so a seed replays the same run everywhere.
#pragma once
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace quorvale::testing {

class SoakRandom {
 public:
  explicit SoakRandom(std::uint64_t seed) : engine_(seed) {}

  // The seed of run number `run` of a soak with the given seed, so that one run can be
  // replayed alone (a splitmix64 step: neighbouring runs get unrelated seeds).
  static std::uint64_t RunSeed(std::uint64_t soakSeed, std::uint64_t run) {
    std::uint64_t z = soakSeed + (run + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // 0 .. n-1 (n > 0).
  std::uint64_t Below(std::uint64_t n) { return engine_() % n; }
  int Between(int low, int high) {
    const std::int64_t span = std::int64_t{high} - low + 1;
    return low + static_cast<int>(Below(static_cast<std::uint64_t>(span)));
  }
  // True with the chance per10000 / 10000.
  bool Chance(int per10000) { return Below(10000) < static_cast<std::uint64_t>(per10000); }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Below(i)]);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace quorvale::testing
