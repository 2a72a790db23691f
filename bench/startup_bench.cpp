// From start to the first frame, in-process and as a real process on a pseudo-terminal, and
// the CPU the real process uses while it waits for a key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>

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

void StartToFirstFrameProcess(benchmark::State& state) {
  for (auto _ : state) {
    PtySession session(QUORVALE_BINARY);
    if (!session.ok()) {
      state.SkipWithError("could not start the program on a pseudo-terminal");
      break;
    }
    if (!session.ReadUntil(kStartScreenEnd, 5s)) {
      state.SkipWithError("the program did not show its start screen");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(PtySession::Clock::now() - session.started()).count());
  }
}
BENCHMARK(StartToFirstFrameProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
