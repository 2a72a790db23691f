// What each emulator of the matrix really sends for the keys the program knows, typed through the
// X server, decoded by the program's own key decoder: each key must give the PC key it is. A
// failure names the key, the bytes the emulator sent and what they decoded as.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/key_decoder.h"
#include "matrix/emulator_window.h"
#include "matrix/emulators.h"
#include "matrix/matrix_run.h"
#include "support/key_text.h"
#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

namespace quorvale::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The modes the program sets at its start that change what keys send: Alt as an Esc prefix,
// cursor keys in normal mode, the keypad in numeric mode.
constexpr const char* kProgramKeyModes = "\\033[?1036h\\033[?1l\\033>";

struct KeyCase {
  std::string name;  // xdotool's
  bool numLock;
  std::vector<Keystroke> expected;
};

Keystroke C(int code) { return Keystroke::Char(static_cast<std::uint8_t>(code)); }
Keystroke E(int code) { return Keystroke::Ext(static_cast<std::uint8_t>(code)); }

std::vector<KeyCase> Keys() {
  std::vector<KeyCase> keys = {{"Escape", false, {C(27)}},
                               {"Return", false, {C(13)}},
                               {"KP_Enter", false, {C(13)}},
                               {"BackSpace", false, {C(8)}},
                               {"Tab", false, {C(9)}},
                               {"shift+Tab", false, {E(ext::kShiftTab)}},
                               {"a", false, {C('a')}},
                               {"A", false, {C('A')}},
                               {"space", false, {C(' ')}},
                               {"ctrl+t", false, {C(20)}},
                               {"ctrl+u", false, {C(21)}},
                               {"ctrl+c", false, {C(3)}},
                               {"alt+q", false, {E(16)}},
                               {"alt+m", false, {E(50)}},
                               {"alt+1", false, {E(ext::kAltDigit1)}},
                               {"alt+0", false, {E(ext::kAltDigit1 + 9)}},
                               {"ctrl+Left", false, {E(ext::kCtrlLeft)}},
                               {"ctrl+Right", false, {E(ext::kCtrlRight)}},
                               {"ctrl+Home", false, {E(ext::kCtrlHome)}},
                               {"ctrl+End", false, {E(ext::kCtrlEnd)}},
                               {"ctrl+Prior", false, {E(ext::kCtrlPgUp)}},
                               {"ctrl+Next", false, {E(ext::kCtrlPgDn)}},
                               {"shift+F1", false, {E(ext::kShiftF1)}},
                               {"ctrl+F1", false, {E(ext::kCtrlF1)}},
                               {"F11", false, {E(ext::kF11)}},
                               {"F12", false, {E(ext::kF12)}}};
  // The cursor block, and the keypad with NumLock off, give the same keys.
  const std::vector<std::pair<std::string, int>> block = {
      {"Up", ext::kUp},   {"Down", ext::kDown},  {"Left", ext::kLeft},  {"Right", ext::kRight}, {"Home", ext::kHome},
      {"End", ext::kEnd}, {"Insert", ext::kIns}, {"Delete", ext::kDel}, {"Prior", ext::kPgUp},  {"Next", ext::kPgDn}};
  for (const auto& [name, code] : block) {
    keys.push_back({name, false, {E(code)}});
    keys.push_back({"KP_" + name, false, {E(code)}});
  }
  for (int f = 1; f <= 10; ++f) keys.push_back({"F" + std::to_string(f), false, {E(ext::kF1 + f - 1)}});
  // The keypad with NumLock on: the same keys (named by their NumLock-off symbols) give digits.
  const std::vector<std::pair<std::string, char>> digits = {
      {"KP_Insert", '0'},   {"KP_End", '1'},      {"KP_Down", '2'},   {"KP_Next", '3'},
      {"KP_Left", '4'},     {"KP_Begin", '5'},    {"KP_Right", '6'},  {"KP_Home", '7'},
      {"KP_Up", '8'},       {"KP_Prior", '9'},    {"KP_Delete", '.'}, {"KP_Divide", '/'},
      {"KP_Multiply", '*'}, {"KP_Subtract", '-'}, {"KP_Add", '+'},    {"KP_Enter", '\r'}};
  for (const auto& [name, ch] : digits) keys.push_back({name, true, {C(ch)}});
  return keys;
}

// (Ctrl-Backspace is left out: every emulator here sends it as 08, the byte others send for
// Backspace itself, so which key 08 stands for is the decoder's choice.)

// Keys an emulator cannot send as themselves, or keeps for itself; the program never sees them
// there.
std::set<std::string> CannotSend(const std::string& emulator) {
  if (emulator == "xfce4terminal" || emulator == "gnometerminal") return {"F11"};  // full screen
  // PuTTY sends nothing for Ctrl with Home, End, PgUp and PgDn, F1's bytes for Ctrl-F1 and
  // F11's for Shift-F1.
  if (emulator == "pterm") return {"ctrl+Home", "ctrl+End", "ctrl+Prior", "ctrl+Next", "ctrl+F1", "shift+F1"};
  if (emulator == "konsole") return {"F11", "shift+F1", "ctrl+F1"};  // its own shortcuts
  if (emulator == "st") return {"ctrl+Home"};                        // the same bytes as Home
  if (emulator == "urxvt") return {"shift+F1"};                      // the same bytes as F11
  return {};
}

std::vector<Keystroke> Decoded(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<Keystroke> out;
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), out);
  decoder.Timeout(out);
  return out;
}

// The bytes that have arrived in `file` past `from`, once no more come for a while.
std::string NewBytes(const fs::path& file, std::size_t from) {
  std::string all = ReadFileBytes(file);
  auto quietSince = std::chrono::steady_clock::now();
  const auto end = quietSince + 1500ms;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
    std::string now = ReadFileBytes(file);
    if (now.size() != all.size()) {
      all = std::move(now);
      quietSince = std::chrono::steady_clock::now();
    } else if (all.size() > from && std::chrono::steady_clock::now() - quietSince >= 120ms) {
      break;
    }
  }
  return all.size() > from ? all.substr(from) : std::string();
}

class EmulatorKeys : public ::testing::TestWithParam<Emulator> {};

TEST_P(EmulatorKeys, EachKeyDecodesAsThePcKeyItIs) {
  const Emulator& emulator = GetParam();
  if (const std::string missing = MissingForMatrix(emulator); !missing.empty()) GTEST_SKIP() << missing;
  ScopedWorkDir dir;
  const fs::path sent = dir.path() / "sent";
  const std::string command =
      "stty raw -echo; printf '" + std::string(kProgramKeyModes) + "'; exec cat >" + ShellQuoted(sent.string());
  const fs::path privateDir = dir.path() / "emulator";
  fs::create_directories(privateDir);
  EmulatorWindow window(emulator, privateDir, "keys", command);
  ASSERT_EQ(window.failure(), "");
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return fs::exists(sent); }, 10s));
  std::this_thread::sleep_for(300ms);

  const std::set<std::string> skipped = CannotSend(emulator.name);
  bool numLock = false;
  std::size_t seen = 0;
  for (const KeyCase& key : Keys()) {
    if (skipped.count(key.name)) continue;
    if (key.numLock != numLock) {
      window.Key("Num_Lock");
      numLock = key.numLock;
      std::this_thread::sleep_for(100ms);
    }
    window.Key(key.name);
    const std::string bytes = NewBytes(sent, seen);
    seen += bytes.size();
    const std::vector<Keystroke> decoded = Decoded(bytes);
    EXPECT_EQ(decoded, key.expected) << emulator.name << ": " << key.name << (numLock ? " (NumLock on)" : "")
                                     << " sent " << BytesHex(bytes) << "and decoded as " << KeysText(decoded)
                                     << ", not " << KeysText(key.expected);
  }
  if (numLock) window.Key("Num_Lock");
}

INSTANTIATE_TEST_SUITE_P(TerminalEmulators, EmulatorKeys, ::testing::ValuesIn(MatrixEmulators()),
                         [](const ::testing::TestParamInfo<Emulator>& tested) { return tested.param.name; });

}  // namespace
}  // namespace quorvale::testing
