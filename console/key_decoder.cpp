#include "console/key_decoder.h"

namespace quorvale {

// Placeholder until the full decoder lands: bytes below 128 are character keys.
void KeyDecoder::Feed(const std::uint8_t* bytes, int count, std::vector<Keystroke>& out) {
  for (int i = 0; i < count; ++i)
    if (bytes[i] < 128) out.push_back(Keystroke::Char(bytes[i]));
}

int KeyDecoder::pendingWaitMs() const { return held_.empty() ? 0 : kLoneEscWaitMs; }

void KeyDecoder::Timeout(std::vector<Keystroke>& out) {
  (void)out;
  held_.clear();
}

}  // namespace quorvale
