// How a fuzz input becomes terminal input: the bytes typed, cut into reads at points that a
// seed taken from the input's end decides, so the fuzzer steers both; and, for the key decoder,
// the modifier keys held during each read.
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

// Types bytes into the terminal as reads of 1 to 64 bytes, lengths drawn from seed.
inline void TypeInReads(testing::FakeTerminal& terminal, const std::string& bytes, std::uint32_t seed) {
  ReadLengths lengths(seed);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = lengths.Next();
    terminal.Type(std::string_view(bytes).substr(at, length));
    at += length;
  }
  terminal.CloseInput();
}

struct Read {
  std::string bytes;
  HeldModifiers held;
};

// The rest of the input as reads, lengths drawn from seed, each with the modifier keys held
// while it arrived: one byte per read from the input's end, its bits 0, 1 and 2 Shift, Ctrl
// and Alt.
inline std::vector<Read> ReadsWithModifiers(FuzzedDataProvider& input, std::uint32_t seed) {
  ReadLengths lengths(seed);
  std::vector<Read> reads;
  while (input.remaining_bytes() > 0) {
    const std::size_t length = lengths.Next();
    const auto held = input.ConsumeIntegral<std::uint8_t>();
    std::string bytes = input.ConsumeBytesAsString(length);
    if (bytes.empty()) break;
    reads.push_back({std::move(bytes), HeldModifiers{(held & 1) != 0, (held & 2) != 0, (held & 4) != 0}});
  }
  return reads;
}

}  // namespace quorvale::fuzz
