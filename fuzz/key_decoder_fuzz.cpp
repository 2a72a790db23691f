// Arbitrary terminal input, cut into arbitrary reads with arbitrary modifier keys held during
// each, through the key decoder and the keyboard queue. Checks: no character key 0 or 253, the
// queue and what the decoder holds stay bounded, the keyboard's keys are a plain decoder's fed
// the same reads, and with no modifier held they are the same as when everything arrives in
// one read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/held_modifiers.h"
#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "fuzz_input.h"

using quorvale::HeldModifiers;
using quorvale::Keyboard;
using quorvale::KeyDecoder;
using quorvale::Keystroke;

namespace {

std::vector<Keystroke> Decode(const std::vector<quorvale::fuzz::Read>& reads) {
  std::vector<Keystroke> keys;
  KeyDecoder decoder;
  for (const quorvale::fuzz::Read& read : reads) {
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(read.bytes.data()), static_cast<int>(read.bytes.size()), keys,
                 read.held);
    QUORVALE_FUZZ_CHECK(decoder.heldBytes() <= KeyDecoder::kMaxSequence + 1);
  }
  decoder.Timeout(keys);  // the input ends: the wait runs out
  QUORVALE_FUZZ_CHECK(!decoder.pending());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  const std::vector<quorvale::fuzz::Read> reads = quorvale::fuzz::ReadsWithModifiers(input, seed);
  std::string bytes;
  bool held = false;
  for (const quorvale::fuzz::Read& read : reads) {
    bytes += read.bytes;
    held = held || read.held != HeldModifiers{};
  }

  const std::vector<Keystroke> plain = Decode(reads);
  if (!held) QUORVALE_FUZZ_CHECK(plain == Decode({{bytes, {}}}));

  // The same reads through the terminal and the queue.
  quorvale::testing::FakeTerminal terminal;
  for (const quorvale::fuzz::Read& read : reads) terminal.Type(read.bytes, read.held);
  terminal.CloseInput();
  Keyboard keyboard(terminal);
  std::vector<Keystroke> queued;
  for (;;) {
    bool waiting = keyboard.ReadAvailable();
    QUORVALE_FUZZ_CHECK(keyboard.size() <= Keyboard::kCapacity);
    if (!waiting && keyboard.ended()) break;
    std::optional<Keystroke> k = keyboard.Next();
    if (!k) break;
    queued.push_back(*k);
    QUORVALE_FUZZ_CHECK(queued.size() <= bytes.size());  // every key takes at least one byte
  }
  QUORVALE_FUZZ_CHECK(keyboard.ended());
  QUORVALE_FUZZ_CHECK(keyboard.Next() == std::nullopt);

  for (const Keystroke& k : queued) {
    QUORVALE_FUZZ_CHECK(k.kind != Keystroke::Kind::Break);
    if (k.kind == Keystroke::Kind::Character) QUORVALE_FUZZ_CHECK(k.code != 0 && k.code != 253);
    if (k.kind == Keystroke::Kind::Extended) QUORVALE_FUZZ_CHECK(k.code != 0);
  }
  QUORVALE_FUZZ_CHECK(queued == plain);
  return 0;
}
