// Raw terminal bytes to keystrokes: escape sequences of the common terminals, Alt as an Esc
// prefix, UTF-8 (or the terminal's eight-bit character set) to code page 437. Pure: the keyboard feeds it bytes, with
// the modifiers held where the terminal can tell, and tells it when time has run out for an unfinished sequence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/charsets.h"
#include "console/held_modifiers.h"
#include "console/keystroke.h"

namespace quorvale {

class KeyDecoder {
 public:
  // How long to wait for more bytes when input stops inside something unfinished.
  static constexpr int kLoneEscWaitMs = 40;    // only an Esc so far
  static constexpr int kSequenceWaitMs = 200;  // a sequence or a UTF-8 character has begun

  // No terminal sends a key as a longer sequence or with a larger parameter; such input is
  // dropped whole, however long it goes on.
  static constexpr std::size_t kMaxSequence = 32;
  static constexpr unsigned kMaxParameter = 65535;

  explicit KeyDecoder(Charset charset = Charset::Utf8) : charset_(charset) {}

  // Feeds the bytes of one read; complete keystrokes are appended to out, in order. Bytes that
  // give no key (unknown sequences, invalid UTF-8, characters code page 437 lacks) add nothing.
  // modifiers: those held as the bytes arrived; they count for a key whose bytes say nothing of
  // them (the console's Ctrl-Left is Left's bytes), and only when the read is that one key.
  void Feed(const std::uint8_t* bytes, int count, std::vector<Keystroke>& out, HeldModifiers modifiers = {});
  // Whether bytes are held back waiting for the rest of a sequence.
  bool pending() const { return !held_.empty() || skip_ != Skip::None; }
  // The wait that applies to what is held now (0 when nothing is held).
  int pendingWaitMs() const;
  // Time ran out: a lone Esc becomes the key 27 (Esc Esc: Alt-Esc, discarded); anything
  // else unfinished is discarded whole.
  void Timeout(std::vector<Keystroke>& out);
  // Bytes held back now; never more than one unfinished sequence.
  std::size_t heldBytes() const { return held_.size(); }

 private:
  // The rest of an overlong sequence is being dropped, up to its final byte; a '$' ends it
  // too while it has been digits only (the rxvt form).
  enum class Skip : std::uint8_t { None, ToFinal, ToFinalOrDollar };
  // Drops the byte if it belongs to the overlong sequence; returns whether it did.
  bool SkipByte(std::uint8_t b);

  Charset charset_;
  std::string held_;
  Skip skip_ = Skip::None;
};

}  // namespace quorvale
