// Whether erasing a run of cells (erase in line, ESC[K, and erase characters, ESC[nX) fills it
// with the background colour set, as writing blanks does, in each emulator of the matrix: two
// windows of the emulator, one writing blanks in colour, the other erasing the same cells after
// the same colour, must look the same. The renderer writes blanks because an emulator here
// erases to its default colours instead (docs/performance.md); this holds the finding.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "matrix/emulator_window.h"
#include "matrix/emulators.h"
#include "matrix/matrix_run.h"
#include "matrix/picture_compare.h"
#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

namespace quorvale::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kStart = "\x1b[?25l\x1b[0m\x1b[2J";

// Four runs of blank cells on a coloured background, written as blanks or erased: to the end
// of a row after a glyph, between two glyphs, alone in the middle of a row, after a word.
enum class Drawn { Nothing, Blanks, Erased };

std::string Runs(Drawn drawn) {
  if (drawn == Drawn::Nothing) return kStart;
  const bool erase = drawn == Drawn::Erased;
  const auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  std::string out = kStart;
  out += "\x1b[3;1H\x1b[0;33;44mX";
  out += erase ? "\x1b[K" : blanks(79);
  out += "\x1b[5;1H\x1b[0;37;41mab";
  out += erase ? "\x1b[40X\x1b[40C" : blanks(40);
  out += "cd\x1b[7;11H\x1b[0;30;42m";
  out += erase ? "\x1b[30X" : blanks(30);
  out += "\x1b[9;5H\x1b[0;37;45mfill";
  out += erase ? "\x1b[K" : blanks(72);
  out += "\x1b[0m\x1b[H";
  return out;
}

// Takes pictures until two in a row are the same: the window has drawn what it was sent.
bool SettledPicture(const EmulatorWindow& window, const fs::path& png) {
  const fs::path previous = png.string() + ".previous.png";
  std::this_thread::sleep_for(500ms);
  if (!window.Picture(previous)) return false;
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(250ms);
    if (!window.Picture(png)) return false;
    if (ComparePictures(previous, png).pixels == 0) return true;
    fs::copy_file(png, previous, fs::copy_options::overwrite_existing);
  }
  return false;
}

// What was found: GNU screen erases to the terminal's default colours unless told otherwise
// (its "bce" setting); every other emulator fills with the background set.
bool ErasesInTheBackgroundSet(const std::string& emulator) { return emulator != "screen"; }

class EmulatorErase : public ::testing::TestWithParam<Emulator> {};

TEST_P(EmulatorErase, ErasedCellsTakeTheBackgroundSetOrNotAsFound) {
  const Emulator& emulator = GetParam();
  if (const std::string missing = MissingForMatrix(emulator); !missing.empty()) GTEST_SKIP() << missing;
  ScopedWorkDir dir;
  const fs::path pictures = fs::path(QUORVALE_BINARY).parent_path() / "matrix" / (emulator.name + "-erase");
  std::error_code ec;
  fs::remove_all(pictures, ec);
  fs::create_directories(pictures);
  const fs::path privateDir = dir.path() / "emulator";
  fs::create_directories(privateDir);
  std::map<Drawn, fs::path> shown;
  for (Drawn drawn : {Drawn::Nothing, Drawn::Blanks, Drawn::Erased}) {
    const std::string name = drawn == Drawn::Nothing ? "nothing" : drawn == Drawn::Blanks ? "blanks" : "erased";
    const fs::path bytes = dir.path() / (name + ".bytes");
    std::ofstream(bytes, std::ios::binary) << Runs(drawn);
    const fs::path done = dir.path() / (name + ".done");
    EmulatorWindow window(
        emulator, privateDir, name,
        "stty -echo; cat " + ShellQuoted(bytes.string()) + "; : >" + ShellQuoted(done.string()) + "; exec sleep 600");
    ASSERT_EQ(window.failure(), "");
    ASSERT_TRUE(TmuxSession::WaitUntil([&] { return fs::exists(done); }, 10s));
    shown[drawn] = pictures / (name + ".png");
    ASSERT_TRUE(SettledPicture(window, shown[drawn])) << name << ": the window does not settle";
  }
  ASSERT_GT(ComparePictures(shown[Drawn::Nothing], shown[Drawn::Blanks]).pixels, 0) << "the blanks were not drawn";
  const PictureDifference d = ComparePictures(shown[Drawn::Blanks], shown[Drawn::Erased], pictures / "difference.png");
  ASSERT_GE(d.pixels, 0);
  const bool fills = d.pixels == 0;
  std::cout << "figure: " << emulator.name << (fills ? " fills" : " does not fill")
            << " erased cells with the background set (" << d.pixels << " pixels differ)\n";
  EXPECT_EQ(fills, ErasesInTheBackgroundSet(emulator.name))
      << emulator.name << ": " << d.pixels << " pixels differ between blanks and erased cells, in the box " << d.width
      << "x" << d.height << "+" << d.x << "+" << d.y << "\n  blanks: " << shown[Drawn::Blanks].string()
      << "\n  erased: " << shown[Drawn::Erased].string();
}

INSTANTIATE_TEST_SUITE_P(TerminalEmulators, EmulatorErase, ::testing::ValuesIn(MatrixEmulators()),
                         [](const ::testing::TestParamInfo<Emulator>& tested) { return tested.param.name; });

}  // namespace
}  // namespace quorvale::testing
