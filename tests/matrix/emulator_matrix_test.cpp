// The built program in each emulator of the matrix, keys typed through the X server: its screens
// look as that emulator draws the expected cells, a typical run edited with the cursor block, the
// keypad in both NumLock states, Ctrl and Alt keys, Enter and keypad Enter writes SMITH.APP, the
// run ends with status 0, the terminal's settings as they were and the cursor still.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "matrix/emulators.h"
#include "matrix/matrix_run.h"
#include "support/key_text.h"
#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "terminal/tmux_session.h"

namespace quorvale::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One thing typed: xdotool key names or text, and the keystrokes the program should get for it.
struct Stroke {
  enum class How { Key, Text } how;
  std::string x;
  std::vector<Keystroke> model;
};

Stroke K(const std::string& name, Keystroke k) { return {Stroke::How::Key, name, {k}}; }
// A key that gives the program nothing (NumLock).
Stroke Lock() { return {Stroke::How::Key, "Num_Lock", {}}; }
Stroke T(const std::string& text) {
  Stroke s{Stroke::How::Text, text, {}};
  for (char c : text) s.model.push_back(Keystroke::Char(static_cast<std::uint8_t>(c)));
  return s;
}
Keystroke Ext(std::uint8_t code) { return Keystroke::Ext(code); }
Keystroke Ch(char c) { return Keystroke::Char(static_cast<std::uint8_t>(c)); }

// Delete to the end of the line: Ctrl-End, or Ctrl-E where the terminal sends nothing for
// Ctrl-End (PuTTY), as the README says.
Stroke DeleteToEnd(const std::string& emulator) {
  return emulator == "pterm" ? K("ctrl+e", Ch(5)) : K("ctrl+End", Ext(ext::kCtrlEnd));
}

// The twelve answers of tests/fixtures/application_smith.expected, each reached by editing. The
// keypad keys are named as the key's NumLock-off symbol: the key itself, whichever state it is in.
std::vector<Stroke> Road(const std::string& emulator) {
  return {// FIRST name: empty. Typed, erased by Esc, ended by keypad Enter (NumLock off).
          T("Ann"), K("Escape", Esc()), K("KP_Enter", Enter()),
          // LAST name: Smth, then an i put in with the cursor block. F1 and F10 do nothing in a field
          // (an emulator that keeps them for its help or menu bar takes the keys after them too).
          T("Smth"), K("F1", Ext(ext::kF1)), K("F10", Ext(ext::kF10)), K("Home", Ext(ext::kHome)), K("Right", Right()),
          K("Right", Right()), K("Insert", Ext(ext::kIns)), T("i"), K("Return", Enter()),
          // STREET: a word put in after a Ctrl-Right, in insert mode from the keypad.
          T("12 Street"), K("KP_Home", Ext(ext::kHome)), K("ctrl+Right", Ext(ext::kCtrlRight)),
          K("KP_Insert", Ext(ext::kIns)), T("Elm "), K("Return", Enter()),
          // CITY: two letters too many, cut by Ctrl-End (Ctrl-E in PuTTY) from the keypad's Left.
          T("Springfieldxx"), K("KP_Left", Left()), K("KP_Left", Left()), DeleteToEnd(emulator), K("KP_Enter", Enter()),
          // STATE: the first letter deleted with the keypad's Del.
          T("xOR"), K("KP_Home", Ext(ext::kHome)), K("KP_Delete", Ext(ext::kDel)), K("Return", Enter()),
          // BBS name: an Alt-letter in the middle only beeps.
          T("Night"), K("alt+q", Ext(16)), T(" Owl"), K("Return", Enter()),
          // BBS phone: keypad digits and minus with NumLock on, keypad Enter.
          Lock(), K("KP_End", Ch('1')), K("KP_Subtract", Ch('-')), K("KP_Begin", Ch('5')), K("KP_Begin", Ch('5')),
          K("KP_Begin", Ch('5')), K("KP_Subtract", Ch('-')), K("KP_Insert", Ch('0')), K("KP_End", Ch('1')),
          K("KP_Insert", Ch('0')), K("KP_Insert", Ch('0')), K("KP_Enter", Enter()), Lock(),
          // VOICE phone: an Alt-digit in the middle only beeps.
          T("1-555-"), K("alt+1", Ext(ext::kAltDigit1)), T("0101"), K("Return", Enter()),
          // MODEM speed: a 4 put in after the first digit, keypad keys (NumLock off again).
          T("1400"), K("KP_Home", Ext(ext::kHome)), K("KP_Right", Right()), K("KP_Insert", Ext(ext::kIns)), T("4"),
          K("KP_Enter", Enter()),
          // MAILER: the blank before the second word taken by Backspace after Ctrl-Left.
          T("Front Row"), K("ctrl+Left", Ext(ext::kCtrlLeft)), K("BackSpace", Ch(8)), K("Return", Enter()),
          // ALIAS: a wrong start erased by Ctrl-U; two letters overwritten after Left, Left; End.
          T("Bob"), K("ctrl+u", Ch(21)), T("Annei"), K("Left", Left()), K("Left", Left()), T("ie"),
          K("End", Ext(ext::kEnd)), K("Return", Enter()),
          // BBS software: a doubled first letter taken by Del, the last one by Backspace.
          T("WWildcar"), K("Home", Ext(ext::kHome)), K("Delete", Ext(ext::kDel)), K("End", Ext(ext::kEnd)),
          K("BackSpace", Ch(8)), T("t"), K("KP_Enter", Enter())};
}

void Push(ProgramHarness& model, const std::vector<Stroke>& strokes) {
  for (const Stroke& s : strokes)
    for (const Keystroke& k : s.model) model.program().console().TypeAhead(k);
}

void TypeInto(const EmulatorWindow& window, const std::vector<Stroke>& strokes) {
  for (const Stroke& s : strokes) {
    if (s.how == Stroke::How::Text) window.Type(s.x);
    else window.Key(s.x);
    // Esc alone is told from a sequence by a pause; a person's next key comes later than that.
    if (s.x == "Escape") std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

std::string ModelScreen(const std::vector<Stroke>& strokes, ProgramHarness* keep = nullptr) {
  ProgramHarness local;
  ProgramHarness& model = keep ? *keep : local;
  Push(model, strokes);
  model.Run();
  return ScreenToFixtureText(model.screen());
}

// Key to screen, through the probe tool: the median of its figures for each key, in ms.
struct Latency {
  double esc = -1, letter = -1, xdotool = -1;
};

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// In an empty field: a letter appears, Esc erases it, three times over.
Latency MeasureLatency(const EmulatorWindow& window) {
  Latency l;
  const std::string probe = QUORVALE_KEY_LATENCY;
  if (probe.empty()) return l;
  const Ran out = RunOnDisplay(window.display(), {probe, window.window(), "a", "Escape", "a", "Escape", "a", "Escape"});
  std::istringstream lines(out.out);
  std::vector<double> esc, letter, xdotool;
  std::string key;
  double changed = -1, ran = -1;
  while (lines >> key >> changed >> ran) {
    if (changed < 0) continue;
    (key == "Escape" ? esc : letter).push_back(changed);
    xdotool.push_back(ran);
  }
  l.esc = Median(esc);
  l.letter = Median(letter);
  l.xdotool = Median(xdotool);
  return l;
}

// Prints the figures; Esc alone is not held back much longer than a letter (a multiplexer's own
// wait for the rest of a sequence shows here).
void ReportLatency(const std::string& emulator, const Latency& latency) {
  if (std::string(QUORVALE_KEY_LATENCY).empty()) {
    std::cout << "skipped: key-to-screen figures, Xlib headers not installed (libx11-dev)\n";
  } else if (latency.letter < 0 || latency.esc < 0) {
    ADD_FAILURE() << "no key-to-screen figures: the window did not change after a key";
  } else {
    std::cout << "key to screen in " << emulator << ": Esc " << latency.esc << " ms, letter " << latency.letter
              << " ms (xdotool's own run " << latency.xdotool << " ms)\n";
    ::testing::Test::RecordProperty("esc_ms", std::to_string(latency.esc));
    ::testing::Test::RecordProperty("letter_ms", std::to_string(latency.letter));
    EXPECT_LT(latency.esc - latency.letter, 150) << "Esc waits for more";
  }
}

std::vector<Stroke> LatencyStrokes() {
  std::vector<Stroke> s;
  for (int i = 0; i < 3; ++i) {
    s.push_back(T("a"));
    s.push_back(K("Escape", Esc()));
  }
  return s;
}

// The typical run in the program's window of `run`: the screens against the fixtures and the
// model, the road's answers written to SMITH.APP, the end with status 0, the terminal's settings
// as before and the window still.
void TypicalRun(MatrixRun& run, const std::string& emulatorName) {
  const EmulatorWindow& w = run.program();
  std::cout << "pictures and logs: " << run.pictures().string() << "\n";

  // The start screen, a pull-down and the viewer's pages, against the fixtures.
  ASSERT_TRUE(run.ExpectLooksLike("start", ReadFileBytes(FixturePath("start_screen.txt"))));
  w.Key("Right");
  ASSERT_TRUE(run.ExpectLooksLike("pulldown", ReadFileBytes(FixturePath("menu_view_item.txt"))));
  w.Key("Return");
  ASSERT_TRUE(run.ExpectLooksLike("viewer1", ReadFileBytes(FixturePath("echo_page1.txt"))));
  w.Key("space");
  EXPECT_TRUE(run.ExpectLooksLike("viewer2", ReadFileBytes(FixturePath("echo_page2.txt"))));
  w.Key("KP_Down");
  EXPECT_TRUE(run.ExpectLooksLike("viewer3", ReadFileBytes(FixturePath("echo_page3.txt"))));
  w.Key("Escape");
  ASSERT_TRUE(run.ExpectLooksLike("start-again", ReadFileBytes(FixturePath("start_screen.txt"))));

  // The form from keypad Enter, the key-to-screen figures in its first field, then the road.
  std::vector<Stroke> strokes = {K("Right", Right()),  K("Return", Enter()), T(" "),
                                 K("KP_Down", Down()), K("Escape", Esc()),   K("KP_Enter", Enter())};
  w.Key("KP_Enter");
  // The cursor waits on the first field.
  ASSERT_TRUE(run.ExpectLooksLike("form", ReadFileBytes(FixturePath("form_drawn.txt")), CursorCell{7, 34}));
  ReportLatency(emulatorName, MeasureLatency(w));
  if (!std::string(QUORVALE_KEY_LATENCY).empty())
    for (const Stroke& s : LatencyStrokes()) strokes.push_back(s);  // what the probe typed
  const std::vector<Stroke> road = Road(emulatorName);
  TypeInto(w, road);
  strokes.insert(strokes.end(), road.begin(), road.end());
  EXPECT_TRUE(run.ExpectLooksLike("answered", ModelScreen(strokes)));

  w.Type("y");
  strokes.push_back(T("y"));
  EXPECT_TRUE(run.ExpectLooksLike("written", ReadFileBytes(FixturePath("start_screen.txt"))));
  EXPECT_EQ(ReadFileBytes(run.workDir() / "SMITH.APP"), ReadFileBytes(FixturePath("application_smith.expected")));

  // The farewell after the end, the cursor shown again where the model leaves it, and still.
  w.Key("Left");
  w.Key("Return");
  strokes.push_back(K("Left", Left()));
  strokes.push_back(K("Return", Enter()));
  EXPECT_EQ(run.ExitStatus(), 0);
  ProgramHarness model;
  const std::string farewell = ModelScreen(strokes, &model);
  const CursorCell cursor{std::min(model.screen().cursorRow(), 25), std::min(model.screen().cursorColumn(), 80)};
  EXPECT_TRUE(run.ExpectLooksLike("farewell", farewell, cursor));
  EXPECT_TRUE(run.StaysStill("after-the-end")) << "the cursor was steady before the run";
  const std::string before = ReadFileBytes(run.workDir() / ".stty.before");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(ReadFileBytes(run.workDir() / ".stty.after"), before) << "the terminal's settings as before";
}

class EmulatorMatrix : public ::testing::TestWithParam<Emulator> {};

TEST_P(EmulatorMatrix, TypicalRunLooksAsDrawnThereAndWritesSmithApp) {
  const Emulator& emulator = GetParam();
  if (const std::string missing = MissingForMatrix(emulator); !missing.empty()) GTEST_SKIP() << missing;
  MatrixRun run(emulator);
  ASSERT_EQ(run.failure(), "");
  TypicalRun(run, emulator.name);
}

INSTANTIATE_TEST_SUITE_P(TerminalEmulators, EmulatorMatrix, ::testing::ValuesIn(MatrixEmulators()),
                         [](const ::testing::TestParamInfo<Emulator>& tested) { return tested.param.name; });

const Emulator& MatrixEmulator(const std::string& name) {
  for (const Emulator& e : MatrixEmulators())
    if (e.name == name) return e;
  throw std::runtime_error("no emulator " + name + " in the matrix");
}

// xterm in a locale whose character set is not UTF-8: ASCII (LANG=C), or ISO-8859-1 from a locale
// made with localedef in the emulator's own folder. Both windows are in that set, so the expected
// screens are drawn with the line-drawing glyphs standing for the box glyphs; the road writes
// the same file, and the program writes no byte 0x80..0x9F (nor any beyond ASCII in ASCII).
struct EightBitSetUp {
  std::string name;
  Charset charset;
};

class EightBitMatrix : public ::testing::TestWithParam<EightBitSetUp> {};

Emulator XtermIn(const EightBitSetUp& setUp) {
  Emulator xterm = MatrixEmulator("xterm");
  xterm.name = setUp.name;
  if (setUp.charset == Charset::Ascii) {
    xterm.environment = {"LANG=C", "LC_ALL=C"};
    return xterm;
  }
  const auto plain = xterm.launch;
  xterm.launch = [plain](const fs::path& config, const std::string& title, const std::string& command) {
    RunArgv({"localedef", "-i", "en_US", "-f", "ISO-8859-1", (config / "locales" / "en_US.ISO-8859-1").string()},
            false);
    std::vector<std::string> argv = {"env", "LOCPATH=" + (config / "locales").string()};
    for (const std::string& a : plain(config, title, command)) argv.push_back(a);
    return argv;
  };
  xterm.environment = {"LANG=en_US.ISO-8859-1", "LC_ALL=en_US.ISO-8859-1"};
  return xterm;
}

TEST_P(EightBitMatrix, TypicalRunLooksAsDrawnInThatSetAndWritesSmithApp) {
  const EightBitSetUp& setUp = GetParam();
  const Emulator emulator = XtermIn(setUp);
  if (const std::string missing = MissingForMatrix(emulator); !missing.empty()) GTEST_SKIP() << missing;
  if (setUp.charset != Charset::Ascii && !fs::exists("/usr/share/i18n/charmaps/ISO-8859-1.gz"))
    GTEST_SKIP() << "skipped: the locale sources of ISO-8859-1 not installed (locales)";
  MatrixOptions options;
  options.charset = setUp.charset;
  options.keepOutput = true;
  MatrixRun run(emulator, options);
  ASSERT_EQ(run.failure(), "");
  TypicalRun(run, "xterm");
  const std::string output = run.output();
  ASSERT_GT(output.size(), 10000u) << "the program's output was not kept";
  EXPECT_NE(output.find("\x1b(0"), std::string::npos) << "frames from the line-drawing set";
  const auto c1 = std::count_if(output.begin(), output.end(), [&](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x80 && b < 0xA0) || (setUp.charset == Charset::Ascii && b >= 0x80);
  });
  EXPECT_EQ(c1, 0) << "bytes the terminal takes as controls, or beyond its set";
}

INSTANTIATE_TEST_SUITE_P(LocaleCharsets, EightBitMatrix,
                         ::testing::Values(EightBitSetUp{"xtermascii", Charset::Ascii},
                                           EightBitSetUp{"xtermlatin1", Charset::Latin1}),
                         [](const ::testing::TestParamInfo<EightBitSetUp>& tested) { return tested.param.name; });

// pterm after a program that left application keypad and cursor keys (what a program that sets
// them leaves when it crashes): the keypad's road still gives the file, digits and minus with
// Num Lock on, the cursor keys with it off.
TEST(EarlierModes, PtermLeftInApplicationKeypadModeStillTakesTheRoad) {
  Emulator pterm = MatrixEmulator("pterm");
  pterm.name = "ptermapplicationkeypad";
  if (const std::string missing = MissingForMatrix(pterm); !missing.empty()) GTEST_SKIP() << missing;
  MatrixOptions options;
  options.before = "printf '\\033[?1h\\033='; ";
  MatrixRun run(pterm, options);
  ASSERT_EQ(run.failure(), "");
  TypicalRun(run, "pterm");
}

// terminator, VTE's terminal with Alt as an Esc prefix by default, set up from a private file.
Emulator Terminator() {
  return {
      "terminator",
      {"terminator", "dbus-run-session"},
      [](const fs::path& config, const std::string& title, const std::string& command) {
        const fs::path file = config / "config" / "terminator" / "config";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "[global_config]\n  suppress_multiple_term_dialog = True\n"
                               "[profiles]\n  [[default]]\n    use_system_font = False\n"
                               "    font = DejaVu Sans Mono 10\n    show_titlebar = False\n"
                               "    scrollbar_position = hidden\n";
        return std::vector<std::string>{
            "dbus-run-session", "--", "terminator", "-u", "-g", file.string(), "-T", title, "-x", "sh", "-c", command};
      },
      {},
      {}};
}

// Alt-b typed in the shell after the run is what it was before: an Esc prefix in the terminals
// whose own default that is (the end used to turn it off whatever the terminal had).
class AltAfterTheEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(AltAfterTheEnd, AltBInTheShellIsStillEscB) {
  Emulator emulator = GetParam() == "terminator" ? Terminator() : MatrixEmulator(GetParam());
  emulator.name += "altafter";  // its pictures apart from the matrix's own run of that emulator
  if (const std::string missing = MissingForMatrix(emulator); !missing.empty()) GTEST_SKIP() << missing;
  MatrixOptions options;
  options.readKeysAfterEnd = true;
  MatrixRun run(emulator, options);
  ASSERT_EQ(run.failure(), "");
  const EmulatorWindow& w = run.program();
  // The start screen is up once the program has asked the terminal for its modes and drawn.
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return fs::exists(run.workDir() / ".stty.before"); }, 10s));
  std::this_thread::sleep_for(1500ms);
  w.Key("Left");
  w.Key("Return");
  ASSERT_EQ(run.ExitStatus(), 0);
  std::this_thread::sleep_for(500ms);  // the shell reads raw by now
  w.Key("alt+b");
  EXPECT_EQ(BytesHex(run.KeysAfterEnd()), BytesHex("\x1b"
                                                   "b"));
}

INSTANTIATE_TEST_SUITE_P(TerminalEmulators, AltAfterTheEnd, ::testing::Values("gnometerminal", "terminator"),
                         [](const ::testing::TestParamInfo<std::string>& tested) { return tested.param; });

}  // namespace
}  // namespace quorvale::testing
