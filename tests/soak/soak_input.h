// Random input for the soak: keystrokes straight into the keyboard queue, raw terminal bytes
// for the key decoder, and the bytes of a file or pipe on standard input.
#pragma once
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/keystroke.h"
#include "soak/soak_random.h"

namespace quorvale::testing {

// What the program waits for when it asks for more input, as the screen tells it: line entry
// shows the cursor, every other wait (menus, the closing question, pages, pauses) hides it;
// the closing question of the form is told apart by its text.
enum class SoakWait { LineEntry, Question, Other };

// Keystrokes as an operator might type them at that moment, and worse: menu keys, text,
// control characters, extended keys in and outside the key table, discarded keystrokes, lines
// far past the field's limit, answers holding every byte, and now and then Ctrl-C or Ctrl-Break.
// The closing question mostly gets one of its answers; the Echos items get Enter more often
// than other keys. On the menus Enter is mostly kept off the two Exit items, and off the keys
// behind the first of a batch (which may have moved there), so that runs get long.
std::vector<Keystroke> KeystrokeBatch(SoakRandom& r, SoakWait wait, MenuState menu);

// Bytes from a terminal: known sequences, their fragments, Alt prefixes, UTF-8 (good, bad and
// cut short), overlong and unknown sequences, random bytes, pasted lines, every byte value in
// one answer. Each string is one read.
struct TerminalBytes {
  std::vector<std::string> reads;
  bool breakRequest = false;  // SIGINT arrives before the bytes
  int keys = 0;               // the keys the bytes stand for (a sequence is one)
};
// The closing question mostly gets one of its answers; the Echos items get Enter more often
// than other keys. On the menus Enter is mostly kept off the two Exit items here too.
TerminalBytes TerminalBytesBatch(SoakRandom& r, SoakWait wait, MenuState menu);

// Bytes from a file or pipe, where every byte is a key: mostly lines, with any byte at all,
// now and then a line past the field's limit or an answer of every byte value. The closing
// question mostly gets one of its answers here too.
std::string PipedBytesBatch(SoakRandom& r, SoakWait wait);

}  // namespace quorvale::testing
