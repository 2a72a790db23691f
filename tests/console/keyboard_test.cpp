#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_terminal.h"

namespace quorvale {
namespace {

using testing::FakeTerminal;

Keystroke C(int code) { return Keystroke::Char(static_cast<std::uint8_t>(code)); }
Keystroke E(int code) { return Keystroke::Ext(static_cast<std::uint8_t>(code)); }

// Everything the keyboard gives until input ends.
std::vector<Keystroke> Drain(Keyboard& keyboard) {
  std::vector<Keystroke> out;
  while (std::optional<Keystroke> k = keyboard.Next()) out.push_back(*k);
  return out;
}

TEST(Keyboard, KeysTypedAheadComeInOrderAcrossReads) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.Type("ab");
  terminal.Type("\x1b[A");
  terminal.Type("c\r");
  terminal.CloseInput();
  EXPECT_EQ(Drain(keyboard), (std::vector<Keystroke>{C('a'), C('b'), E(72), C('c'), C(13)}));
}

TEST(Keyboard, SequencesAndCharactersSplitAcrossReadsArriveWhole) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  for (const char* piece : {"\x1b", "[", "1;", "5", "D", "\xc3", "\xa9", "\x1b", "\x1b[", "24~"}) terminal.Type(piece);
  terminal.CloseInput();
  EXPECT_EQ(Drain(keyboard), (std::vector<Keystroke>{E(ext::kCtrlLeft), C(130), E(ext::kAltF12)}));
}

TEST(Keyboard, LoneEscIsTheEscKeyOnceTheWaitRunsOut) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.Type("\x1b");
  ASSERT_TRUE(keyboard.ReadAvailable());
  EXPECT_EQ(keyboard.Next(), C(27));
  EXPECT_FALSE(keyboard.ReadAvailable());
  // What comes after the wait is read on its own, not as Alt with it.
  terminal.Type("x");
  EXPECT_EQ(keyboard.Next(), C('x'));
}

// A terminal whose waits wake at once with nothing to read, as a signal can make them. Past
// a second, far beyond any Esc wait, it ends the input instead, so that a keyboard which lets
// the wake-ups stretch the wait fails here rather than spinning until the test times out.
class RestlessTerminal : public FakeTerminal {
 public:
  bool WaitForInput(int timeoutMs) override {
    ++wakes;
    if (std::chrono::steady_clock::now() - start_ > std::chrono::seconds(1)) {
      gaveUp = true;
      CloseInput();
      return true;
    }
    return timeoutMs >= 0 || FakeTerminal::WaitForInput(timeoutMs);
  }
  int wakes = 0;
  bool gaveUp = false;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST(Keyboard, WakeUpsWithoutBytesDoNotStretchTheEscWait) {
  RestlessTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.Type("\x1b");
  ASSERT_TRUE(keyboard.ReadAvailable());
  EXPECT_EQ(keyboard.Next(), C(27));
  EXPECT_GT(terminal.wakes, 0);
  EXPECT_FALSE(terminal.gaveUp) << "the Esc wait went on for as long as the wake-ups came";
}

TEST(Keyboard, UnfinishedSequenceWhenInputStopsGivesNothing) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.Type("\x1b[1;5");
  EXPECT_FALSE(keyboard.ReadAvailable());
  terminal.Type("D");  // too late: a lone D
  EXPECT_EQ(keyboard.Next(), C('D'));
}

// The modifiers the terminal says were held go with the read they came with: Left then
// Ctrl-Left on the console are the same bytes twice.
TEST(Keyboard, ModifiersHeldGoWithTheirOwnRead) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  const HeldModifiers ctrl{false, true, false};
  terminal.Type("\x1b[D");
  terminal.Type("\x1b[D", ctrl);
  terminal.Type("\x1b[4~", ctrl);
  terminal.Type("\x1b[4~");
  terminal.Type("\t", {true, false, false});
  terminal.CloseInput();
  EXPECT_EQ(Drain(keyboard), (std::vector<Keystroke>{E(ext::kLeft), E(ext::kCtrlLeft), E(ext::kCtrlEnd), E(ext::kEnd),
                                                     E(ext::kShiftTab)}));
}

TEST(Keyboard, ThousandsOfKeysWaitInOrder) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  std::string typed;
  for (int i = 0; i < 5000; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  terminal.Type(typed);
  ASSERT_TRUE(keyboard.ReadAvailable());
  EXPECT_EQ(keyboard.size(), 5000u);
  terminal.CloseInput();
  std::vector<Keystroke> keys = Drain(keyboard);
  ASSERT_EQ(keys.size(), 5000u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(keys[static_cast<std::size_t>(i)], C('a' + i % 26)) << i;
}

// A flood beyond the queue's capacity stays with the terminal until there is room: the
// queue stays bounded and nothing is lost.
TEST(Keyboard, FloodBeyondCapacityIsTakenInAsRoomAllows) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  const std::size_t total = Keyboard::kCapacity + 5000;
  std::string typed;
  for (std::size_t i = 0; i < total; ++i) typed.push_back(static_cast<char>('0' + i % 10));
  terminal.Type(typed);
  terminal.CloseInput();
  ASSERT_TRUE(keyboard.ReadAvailable());
  EXPECT_LE(keyboard.size(), Keyboard::kCapacity);
  EXPECT_GE(keyboard.size(), 4096u);
  std::size_t count = 0;
  while (std::optional<Keystroke> k = keyboard.Next()) {
    ASSERT_LE(keyboard.size(), Keyboard::kCapacity);
    ASSERT_EQ(*k, C(static_cast<int>('0' + count % 10))) << count;
    ++count;
  }
  EXPECT_EQ(count, total);
}

TEST(Keyboard, BreakRequestTakesItsPlaceAmongTheKeys) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.Type("ab");
  ASSERT_TRUE(keyboard.ReadAvailable());  // a and b are queued before the break comes
  terminal.RaiseBreak();
  terminal.Type("c");
  terminal.CloseInput();
  EXPECT_EQ(Drain(keyboard), (std::vector<Keystroke>{C('a'), C('b'), Keystroke::BreakKey(), C('c')}));
}

TEST(Keyboard, BreakRequestWakesAWaitingRead) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.RaiseBreak();
  EXPECT_EQ(keyboard.Next(), Keystroke::BreakKey());
}

TEST(Keyboard, EndOfInputEndsTheQueueAfterWhatWasTyped) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.Type("q\x1b");
  terminal.CloseInput();
  EXPECT_FALSE(keyboard.ended());
  EXPECT_EQ(keyboard.Next(), C('q'));
  EXPECT_EQ(keyboard.Next(), C(27));  // the Esc held at the end is still a key
  EXPECT_EQ(keyboard.Next(), std::nullopt);
  EXPECT_TRUE(keyboard.ended());
  // Once ended, every call returns at once.
  EXPECT_FALSE(keyboard.ReadAvailable());
  keyboard.SleepUntilInput();
  EXPECT_EQ(keyboard.Next(), std::nullopt);
}

TEST(Keyboard, ReadAvailableNeverWaitsForAKey) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  EXPECT_FALSE(keyboard.ReadAvailable());
  EXPECT_FALSE(keyboard.ended());  // nothing typed is not the end of input
}

// A file or pipe on standard input: bytes are keys as they are, escape sequences and UTF-8
// included.
TEST(Keyboard, InputThatIsNoKeyboardIsTakenByteForByte) {
  FakeTerminal terminal(/*keyboard=*/false);
  Keyboard keyboard(terminal);
  terminal.Type(std::string("\x1b[A\0\xfd\xc3\xa9\x7f", 8));
  terminal.CloseInput();
  EXPECT_EQ(Drain(keyboard), (std::vector<Keystroke>{C(27), C('['), C('A'), C(0), C(253), C(0xC3), C(0xA9), C(127)}));
}

}  // namespace
}  // namespace quorvale
