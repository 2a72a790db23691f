// From start to the first frame, in-process and as a real process on a pseudo-terminal, and
// the CPU the real process uses while it waits for a key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"
#include "scripted_run.h"

namespace quorvale::bench {
namespace {

using namespace std::chrono_literals;

// The last text of the start screen: once it is out, the whole first frame is.
constexpr std::string_view kStartScreenEnd = "Corin Vastelle";

void StartToFirstFrameInProcess(benchmark::State& state) {
  for (auto _ : state) {
    ScriptRun run = RunScript({});
    if (run.secondsToFirstWrite < 0) {
      state.SkipWithError("the program wrote nothing");
      break;
    }
    state.SetIterationTime(run.secondsToFirstWrite);
  }
}
BENCHMARK(StartToFirstFrameInProcess)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The program to start: the built one, or another build of it named by
// QUORVALE_STARTUP_PROGRAM, so that builds linked in different ways can be set side by side
// without rebuilding the benchmarks.
std::string ProgramToStart() {
  const char* other = std::getenv("QUORVALE_STARTUP_PROGRAM");
  return other && *other ? other : QUORVALE_BINARY;
}

// Fork to the moment `shown` has been read back from a fresh pseudo-terminal; -1 on failure.
double SecondsToShow(const std::string& binary, const std::vector<std::string>& arguments, std::string_view shown) {
  PtySession session(binary, arguments);
  if (!session.ok() || !session.ReadUntil(shown, 5s)) return -1;
  return std::chrono::duration<double>(PtySession::Clock::now() - session.started()).count();
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Each iteration starts the program and then, as the floor of any process start on the same
// kind of pseudo-terminal, `/usr/bin/printf x`. Taking them in turns keeps a shared machine's
// changing load out of the difference. Single starts are noisy, so the figures to quote are
// the counters: the minimum and median of each, and the median of the differences of a pair.
void StartToFirstFrameProcess(benchmark::State& state) {
  const std::string program = ProgramToStart();
  std::vector<double> starts, floors, overFloor;
  for (auto _ : state) {
    const double start = SecondsToShow(program, {}, kStartScreenEnd);
    const double floor = SecondsToShow("/usr/bin/printf", {"x"}, "x");
    if (start < 0 || floor < 0) {
      state.SkipWithError(start < 0 ? "the program did not show its start screen" : "printf did not start");
      return;
    }
    starts.push_back(start);
    floors.push_back(floor);
    overFloor.push_back(start - floor);
    state.SetIterationTime(start);
  }
  state.counters["min_ms"] = *std::min_element(starts.begin(), starts.end()) * 1000;
  state.counters["median_ms"] = Median(starts) * 1000;
  state.counters["floor_min_ms"] = *std::min_element(floors.begin(), floors.end()) * 1000;
  state.counters["floor_median_ms"] = Median(floors) * 1000;
  state.counters["over_floor_median_ms"] = Median(overFloor) * 1000;
}
BENCHMARK(StartToFirstFrameProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// CPU seconds used per second of waiting for a key: on the menus, in a form field and on a
// page of the echo viewer. Each run gets there with the keys given and waits for its text.
void IdleCpuProcess(benchmark::State& state, std::string_view keys, std::string_view shown) {
  constexpr auto kIdle = 2s;
  double perSecond = 0;
  double startCpu = 0;
  for (auto _ : state) {
    PtySession session(QUORVALE_BINARY);
    if (!session.ok() || !session.ReadUntil(kStartScreenEnd, 5s)) {
      state.SkipWithError("the program did not show its start screen");
      break;
    }
    if (!keys.empty() && (!session.Send(keys) || !session.ReadUntil(shown, 5s))) {
      state.SkipWithError("the program did not get to the wait measured");
      break;
    }
    session.ReadUntilQuiet(200ms, 2s);
    const double before = session.CpuSeconds();
    session.Drain(kIdle);
    const double after = session.CpuSeconds();
    if (before < 0 || after < 0 || !session.Running()) {
      state.SkipWithError("could not read the program's CPU time");
      break;
    }
    startCpu = before;
    perSecond = (after - before) / std::chrono::duration<double>(kIdle).count();
    state.SetIterationTime(after - before);
  }
  state.counters["idle_cpu_ms_per_s"] = perSecond * 1000;
  // What it used to get there, to show that the clock read is the program's own.
  state.counters["cpu_ms_before_idle"] = startCpu * 1000;
}
BENCHMARK_CAPTURE(IdleCpuProcess, menus, "", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(IdleCpuProcess, form_field, "\r", " Entering Info ")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(IdleCpuProcess, echo_page, "\x1b[C\r", "Press any key to continue.")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace quorvale::bench
