// How a fuzz input becomes terminal input: the bytes typed, cut into reads at points that a
// seed taken from the input's end decides, so the fuzzer steers both; before each read, a byte
// of the input says which modifier keys are held during it, and whether a pause (a wait that
// runs out) or a break request comes first.
#pragma once
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/held_modifiers.h"
#include "support/fake_terminal.h"

namespace quorvale::fuzz {

// Fails the run loudly: libFuzzer keeps the input that got here.
#define QUORVALE_FUZZ_CHECK(condition)                                                   \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// The lengths of reads, 1 to 64 bytes, drawn from seed.
class ReadLengths {
 public:
  explicit ReadLengths(std::uint32_t seed) : state_(seed | 1), longest_(1 + (seed & 63)) {}
  std::size_t Next() {
    state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;  // xorshift
    return 1 + state_ % longest_;
  }

 private:
  std::uint32_t state_;
  std::uint32_t longest_;
};

struct Read {
  std::string bytes;
  HeldModifiers held;
  bool pauseBefore = false;  // nothing arrives for a while before it: a wait runs out
  bool breakBefore = false;  // a break request comes before it
};

// The rest of the input as reads, lengths drawn from seed, each after one byte from the input:
// its bits 0, 1 and 2 Shift, Ctrl and Alt held while it arrived, bit 3 a pause before it, bit
// 4 a break request before it.
inline std::vector<Read> ReadsFrom(FuzzedDataProvider& input, std::uint32_t seed) {
  ReadLengths lengths(seed);
  std::vector<Read> reads;
  while (input.remaining_bytes() > 0) {
    const std::size_t length = lengths.Next();
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    std::string bytes = input.ConsumeBytesAsString(length);
    if (bytes.empty()) break;
    reads.push_back({std::move(bytes), HeldModifiers{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0},
                     (flags & 8) != 0, (flags & 16) != 0});
  }
  return reads;
}

// The reads into the terminal as its script, pauses and break requests in their places; then
// the input ends.
inline void TypeReads(testing::FakeTerminal& terminal, const std::vector<Read>& reads) {
  for (const Read& read : reads) {
    if (read.pauseBefore) terminal.Pause();
    if (read.breakBefore) terminal.BreakHere();
    terminal.Type(read.bytes, read.held);
  }
  terminal.CloseInput();
}

}  // namespace quorvale::fuzz
