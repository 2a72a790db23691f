// Arbitrary terminal input, cut into arbitrary reads, through the key decoder and the
// keyboard queue. Checks: no character key 0 or 253, the queue and what the decoder holds
// stay bounded, and the keys are the same as when everything arrives in one read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "fuzz_input.h"

using quorvale::Keyboard;
using quorvale::KeyDecoder;
using quorvale::Keystroke;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  // Everything in one read, then the wait runs out.
  std::vector<Keystroke> whole;
  {
    KeyDecoder decoder;
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), whole);
    QUORVALE_FUZZ_CHECK(decoder.heldBytes() <= KeyDecoder::kMaxSequence + 1);
    decoder.Timeout(whole);
    QUORVALE_FUZZ_CHECK(!decoder.pending());
  }

  // The same bytes in pieces, through the queue.
  quorvale::testing::FakeTerminal terminal;
  quorvale::fuzz::TypeInReads(terminal, bytes, seed);
  Keyboard keyboard(terminal);
  std::vector<Keystroke> split;
  for (;;) {
    bool waiting = keyboard.ReadAvailable();
    QUORVALE_FUZZ_CHECK(keyboard.size() <= Keyboard::kCapacity);
    if (!waiting && keyboard.ended()) break;
    std::optional<Keystroke> k = keyboard.Next();
    if (!k) break;
    split.push_back(*k);
    QUORVALE_FUZZ_CHECK(split.size() <= bytes.size());  // every key takes at least one byte
  }
  QUORVALE_FUZZ_CHECK(keyboard.ended());
  QUORVALE_FUZZ_CHECK(keyboard.Next() == std::nullopt);

  for (const Keystroke& k : split) {
    QUORVALE_FUZZ_CHECK(k.kind != Keystroke::Kind::Break);
    if (k.kind == Keystroke::Kind::Character) QUORVALE_FUZZ_CHECK(k.code != 0 && k.code != 253);
    if (k.kind == Keystroke::Kind::Extended) QUORVALE_FUZZ_CHECK(k.code != 0);
  }
  QUORVALE_FUZZ_CHECK(split == whole);
  return 0;
}
