// Arbitrary terminal input, cut into arbitrary reads with arbitrary modifier keys held during
// each, pauses and break requests between them, through the key decoder and the keyboard
// queue. Checks: no character key 0 or 253, the queue and what the decoder holds stay bounded,
// the keyboard's keys are a plain decoder's fed the same reads (its wait running out at each
// pause, a break where one came), and with no modifier held, no pause and no break they are
// the same as when everything arrives in one read.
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
    // A pause is only a wait where the decoder waits for the rest of a key.
    if (read.pauseBefore && decoder.pending()) decoder.Timeout(keys);
    if (read.breakBefore) keys.push_back(Keystroke::BreakKey());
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
  const std::vector<quorvale::fuzz::Read> reads = quorvale::fuzz::ReadsFrom(input, seed);
  std::string bytes;
  bool asOneRead = true;
  std::size_t breaks = 0;
  for (const quorvale::fuzz::Read& read : reads) {
    bytes += read.bytes;
    asOneRead = asOneRead && read.held == HeldModifiers{} && !read.pauseBefore && !read.breakBefore;
    breaks += read.breakBefore ? 1 : 0;
  }

  const std::vector<Keystroke> plain = Decode(reads);
  if (asOneRead) QUORVALE_FUZZ_CHECK(plain == Decode({{bytes, {}}}));

  // The same reads through the terminal and the queue.
  quorvale::testing::FakeTerminal terminal;
  quorvale::fuzz::TypeReads(terminal, reads);
  Keyboard keyboard(terminal);
  std::vector<Keystroke> queued;
  for (;;) {
    bool waiting = keyboard.ReadAvailable();
    QUORVALE_FUZZ_CHECK(keyboard.size() <= Keyboard::kCapacity);
    if (!waiting && keyboard.ended()) break;
    std::optional<Keystroke> k = keyboard.Next();
    if (!k) break;
    queued.push_back(*k);
    QUORVALE_FUZZ_CHECK(queued.size() <= bytes.size() + breaks);  // every key takes a byte or a break
  }
  QUORVALE_FUZZ_CHECK(keyboard.ended());
  QUORVALE_FUZZ_CHECK(keyboard.Next() == std::nullopt);

  for (const Keystroke& k : queued) {
    if (k.kind == Keystroke::Kind::Character) QUORVALE_FUZZ_CHECK(k.code != 0 && k.code != 253);
    if (k.kind == Keystroke::Kind::Extended) QUORVALE_FUZZ_CHECK(k.code != 0);
  }
  QUORVALE_FUZZ_CHECK(queued == plain);
  return 0;
}
