// How a fuzz input becomes terminal input: the bytes typed, cut into reads at points that a
// seed taken from the input's end decides, so the fuzzer steers both.
#pragma once
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

// Types bytes into the terminal as reads of 1 to 64 bytes, lengths drawn from seed.
inline void TypeInReads(testing::FakeTerminal& terminal, const std::string& bytes, std::uint32_t seed) {
  std::uint32_t state = seed | 1;
  const std::uint32_t longest = 1 + (seed & 63);
  for (std::size_t at = 0; at < bytes.size();) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;  // xorshift
    std::size_t length = 1 + state % longest;
    terminal.Type(std::string_view(bytes).substr(at, length));
    at += length;
  }
  terminal.CloseInput();
}

}  // namespace quorvale::fuzz
