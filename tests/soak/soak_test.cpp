// The soak: random input of every kind through the whole program, run after run, on the real
// file system in a directory of its own, until the keystroke budget is spent. It must never
// crash, never touch a file outside its directory, keep the screen model sound at every wait
// and end every run with status 0 or 1.
//
// The seed is printed; QUORVALE_SOAK_SEED=<seed> repeats a soak, QUORVALE_SOAK_RUN=<n> with it
// replays run n alone and prints its input batch by batch, QUORVALE_SOAK_KEYS=<n> sets the
// budget, QUORVALE_SOAK_LIST=1 prints a line for every run as it ends. A run that crashes the
// process says how to replay it (see soak_guards.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "soak/soak_guards.h"
#include "soak/soak_random.h"
#include "soak/soak_run.h"
#include "soak/tree_snapshot.h"
#include "support/temp_dir.h"

namespace quorvale::testing {
namespace {

constexpr std::uint64_t kDefaultSeed = 0x51A4'2025'0009'0002ull;
constexpr long kDefaultKeys = 200'000;

std::optional<std::uint64_t> NumberFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  return std::stoull(text, nullptr, 0);
}

struct Totals {
  long runs = 0;
  long keys = 0;
  long batches = 0;
  std::uint64_t frames = 0;
  long filesCreated = 0;
  long fileBytes = 0;
  long printedBytes = 0;
  long longestRun = 0;
  std::array<long, kSoakModes> runsByMode{}, keysByMode{};
  std::array<long, kSoakEnds> runsByEnd{};
  std::array<long, kSoakPlaces> waitsAt{};

  void Add(const SoakRunResult& r) {
    ++runs;
    keys += r.keys;
    batches += r.batches;
    frames += r.frames;
    filesCreated += r.filesCreated;
    fileBytes += r.fileBytes;
    printedBytes += r.printedBytes;
    longestRun = std::max(longestRun, r.keys);
    ++runsByMode[static_cast<std::size_t>(r.mode)];
    keysByMode[static_cast<std::size_t>(r.mode)] += r.keys;
    ++runsByEnd[static_cast<std::size_t>(r.end)];
    for (std::size_t p = 0; p < waitsAt.size(); ++p) waitsAt[p] += r.waitsAt[p];
  }
};

void PrintTotals(const Totals& t, double seconds) {
  std::printf("soak: %ld keys in %ld runs (%ld waits, %llu frames) in %.1f s; longest run %ld keys\n", t.keys, t.runs,
              t.batches, static_cast<unsigned long long>(t.frames), seconds, t.longestRun);
  for (int m = 0; m < kSoakModes; ++m)
    std::printf("soak:   %-15s %5ld runs %7ld keys\n", SoakModeName(static_cast<SoakMode>(m)),
                t.runsByMode[static_cast<std::size_t>(m)], t.keysByMode[static_cast<std::size_t>(m)]);
  std::printf("soak:   ended by");
  for (int e = 0; e < kSoakEnds; ++e)
    std::printf("%s %s %ld", e ? "," : "", SoakEndName(static_cast<SoakEnd>(e)),
                t.runsByEnd[static_cast<std::size_t>(e)]);
  std::printf("\nsoak:   waits at");
  for (int p = 0; p < kSoakPlaces; ++p)
    std::printf("%s %s %ld", p ? "," : "", SoakPlaceName(static_cast<SoakPlace>(p)),
                t.waitsAt[static_cast<std::size_t>(p)]);
  std::printf("\nsoak:   %ld files created, %ld bytes written to files, %ld bytes printed\n", t.filesCreated,
              t.fileBytes, t.printedBytes);
}

// Files that stand beside the runs' directories, where a name that climbed out would land.
const std::array<std::pair<const char*, const char*>, 3> kNeighbours = {{
    {"SMITH.APP", "an application that is not the program's to touch\r\n"},
    {"QUORVALE.NA", "an echo list that is not the program's to touch\r\n"},
    {"A.APP", "x"},
}};

TEST(Soak, RandomInputThroughTheWholeProgram) {
  const std::uint64_t seed = NumberFromEnvironment("QUORVALE_SOAK_SEED").value_or(kDefaultSeed);
  const long budget = static_cast<long>(NumberFromEnvironment("QUORVALE_SOAK_KEYS").value_or(kDefaultKeys));
  const std::optional<std::uint64_t> onlyRun = NumberFromEnvironment("QUORVALE_SOAK_RUN");
  const bool listRuns = NumberFromEnvironment("QUORVALE_SOAK_LIST").value_or(0) != 0;
  std::printf("soak: seed %llu (QUORVALE_SOAK_SEED), %ld keys\n", static_cast<unsigned long long>(seed), budget);

  ScopedWorkDir work;
  for (const auto& [name, text] : kNeighbours) std::ofstream(work.path() / name, std::ios::binary) << text;
  const TreeSnapshot before = SnapshotTree(work.path());
  const std::filesystem::path runDirectory = work.path() / "run";

  if (onlyRun) {
    const long run = static_cast<long>(*onlyRun);
    const SoakRunResult r =
        RunSoakOnce(SoakRandom::RunSeed(seed, static_cast<std::uint64_t>(run)), runDirectory, &std::cout);
    std::printf("soak: run %ld ended by %s, exit status %d, after %ld keys\n", run, SoakEndName(r.end), r.exitStatus,
                r.keys);
    for (const std::string& fault : r.faults) ADD_FAILURE() << "run " << run << ": " << fault;
    return;
  }

  CrashReport crashReport;
  Watchdog watchdog;
  Totals totals;
  int failingRuns = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long run = 0; totals.keys < budget && failingRuns < 5; ++run) {
    crashReport.Enter(seed, run);
    watchdog.Enter(run);
    const SoakRunResult r =
        RunSoakOnce(SoakRandom::RunSeed(seed, static_cast<std::uint64_t>(run)), runDirectory, nullptr);
    totals.Add(r);
    if (listRuns)
      std::printf("soak: run %ld: %s, %ld keys, %ld waits, ended by %s, exit status %d\n", run, SoakModeName(r.mode),
                  r.keys, r.batches, SoakEndName(r.end), r.exitStatus);
    std::fflush(stdout);  // a run that kills the process is then the one after the last line
    if (r.faults.empty()) continue;
    ++failingRuns;
    std::string report;
    for (const std::string& fault : r.faults) report += "\n  " + fault;
    ADD_FAILURE() << "run " << run << " (" << SoakModeName(r.mode) << ", " << r.keys << " keys, ended by "
                  << SoakEndName(r.end) << ", exit status " << r.exitStatus << "):" << report
                  << "\n  replay it with QUORVALE_SOAK_SEED=" << seed << " QUORVALE_SOAK_RUN=" << run;
  }
  PrintTotals(totals, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  // Nothing beside the runs' directories came, went or changed.
  const TreeChanges changes = CompareTrees(before, SnapshotTree(work.path()));
  for (const auto& path : changes.added) ADD_FAILURE() << "appeared outside the program's directory: " << path;
  for (const auto& path : changes.removed) ADD_FAILURE() << "vanished outside the program's directory: " << path;
  for (const auto& path : changes.changedKind)
    ADD_FAILURE() << "changed kind outside the program's directory: " << path;
  for (const auto& [name, text] : kNeighbours) EXPECT_EQ(ReadFileBytes(work.path() / name), text) << name;

  // The soak went everywhere it means to go: a soak whose input never reached the program
  // would pass the checks above without proving anything. (A smaller budget set for a quick
  // look may miss some; a soak stopped for its faults says nothing about its reach.)
  if (failingRuns > 0) return;
  EXPECT_GE(totals.keys, budget);
  if (budget < kDefaultKeys) return;
  const char* kShortOfReach = "the soak fell short with this seed (its reach, not a fault of the program): ";
  for (int m = 0; m < kSoakModes; ++m)
    EXPECT_GE(totals.keysByMode[static_cast<std::size_t>(m)], budget / 10)
        << kShortOfReach << "keys of " << SoakModeName(static_cast<SoakMode>(m));
  for (int e = 0; e < kSoakEnds; ++e)
    EXPECT_GE(totals.runsByEnd[static_cast<std::size_t>(e)], 1)
        << kShortOfReach << "runs ended by " << SoakEndName(static_cast<SoakEnd>(e));
  for (int p = 0; p < kSoakPlaces; ++p)
    EXPECT_GE(totals.waitsAt[static_cast<std::size_t>(p)], 1)
        << kShortOfReach << "waits at " << SoakPlaceName(static_cast<SoakPlace>(p));
  EXPECT_GE(totals.filesCreated, 1) << kShortOfReach << "files written";
  EXPECT_GE(totals.printedBytes, 1) << kShortOfReach << "bytes printed";
}

}  // namespace
}  // namespace quorvale::testing
