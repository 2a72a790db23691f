// Raw terminal bytes to keystrokes: escape sequences of the common terminals, Alt as an Esc
// prefix, UTF-8 to code page 437. Pure: the keyboard feeds it bytes and tells it when time
// has run out for an unfinished sequence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/keystroke.h"

namespace quorvale {

class KeyDecoder {
 public:
  // How long to wait for more bytes when input stops inside something unfinished.
  static constexpr int kLoneEscWaitMs = 40;    // only an Esc so far
  static constexpr int kSequenceWaitMs = 200;  // a sequence or a UTF-8 character has begun

  // Feeds bytes; complete keystrokes are appended to out, in order.
  void Feed(const std::uint8_t* bytes, int count, std::vector<Keystroke>& out);
  // Whether bytes are held back waiting for the rest of a sequence.
  bool pending() const { return !held_.empty(); }
  // The wait that applies to what is held now (0 when nothing is held).
  int pendingWaitMs() const;
  // Time ran out: a lone Esc becomes the key 27 (Esc Esc: Alt-Esc, discarded); anything
  // else unfinished is discarded whole.
  void Timeout(std::vector<Keystroke>& out);

 private:
  std::string held_;
};

}  // namespace quorvale
