// How fast raw terminal input becomes keystrokes: a mixed stream of typed text, UTF-8, cursor
// and editing keys, function keys and Alt combinations, fed as the keyboard feeds it, in
// reads of up to 512 bytes (so sequences are cut across reads too).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/keystroke.h"

namespace quorvale::bench {
namespace {

std::string MixedInput(std::size_t size) {
  const std::vector<std::string> pieces = {
      "Lighthouse BBS",
      "\x1b[A",
      "\x1b[B",
      "\x1b[C",
      "\x1b[D",  // text, arrows
      "\x1bOH",
      "\x1bOF",
      "\x1b[2~",
      "\x1b[3~",  // Home, End, Ins, Del
      "\x1b[1;5D",
      "\x1b[1;5C",
      "\x1b[1;5F",  // Ctrl-Left, Ctrl-Right, Ctrl-End
      "\x1bOP",
      "\x1b[15~",
      "\x1b[24~",  // F1, F5, F12
      "\xc3\xa9t\xc3\xa9 ",
      "\xe2\x96\x91",  // UTF-8: été, a shade glyph
      "\x1bx",
      "\r",
      "\x7f",
      "\t",
      "1-555-555-0142",  // Alt-X, Enter, Backspace, Tab
  };
  std::string out;
  for (std::size_t i = 0; out.size() < size; ++i) out += pieces[i % pieces.size()];
  return out;
}

void KeyDecoderThroughput(benchmark::State& state) {
  const std::string input = MixedInput(64 * 1024);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  constexpr int kRead = 512;
  std::vector<Keystroke> keys;
  keys.reserve(input.size());
  std::size_t keysPerRun = 0;
  for (auto _ : state) {
    KeyDecoder decoder;
    keys.clear();
    for (std::size_t at = 0; at < input.size(); at += kRead) {
      int n = static_cast<int>(std::min<std::size_t>(kRead, input.size() - at));
      decoder.Feed(bytes + at, n, keys);
    }
    if (decoder.pending()) decoder.Timeout(keys);
    benchmark::DoNotOptimize(keys.data());
    keysPerRun = keys.size();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
  state.counters["keys"] = static_cast<double>(keysPerRun);
  state.counters["keys_per_second"] =
      benchmark::Counter(static_cast<double>(keysPerRun), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(KeyDecoderThroughput);

}  // namespace
}  // namespace quorvale::bench
