// Screens kept as small readable files: 25 rows of text (UTF-8 glyphs), then 25 rows of
// foreground digits (hex, 0-f) and 25 rows of background digits (0-7), one character per cell.
// A missing fixture is written from the screen the test produced (check it by eye, then keep
// it); QUORVALE_UPDATE_FIXTURES=1 rewrites them all.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/cp437.h"
#include "console/screen.h"

namespace quorvale::testing {

inline std::string ScreenToFixtureText(const Screen& screen) {
  std::string out = "text\n";
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) AppendCp437AsUtf8(screen.cell(r, c).ch, out);
    out += '\n';
  }
  out += "foreground\n";
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) out += "0123456789abcdef"[screen.cell(r, c).color.fg];
    out += '\n';
  }
  out += "background\n";
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const CellColor& color = screen.cell(r, c).color;
      out += static_cast<char>((color.blink ? 'A' : '0') + color.bg);  // blink shows as a letter
    }
    out += '\n';
  }
  return out;
}

inline std::string FixturePath(const std::string& name) { return std::string(QUORVALE_FIXTURES) + "/" + name; }

// Reads tests/fixtures/<name> into `expected`. A missing fixture is written from `actual`
// instead (and the test fails, to have it checked); QUORVALE_UPDATE_FIXTURES=1 rewrites it.
// Returns whether there is a fixture to compare with.
inline bool LoadFixture(const std::string& actual, const std::string& name, std::string& expected) {
  const std::string path = FixturePath(name);
  std::ifstream in(path, std::ios::binary);
  const char* update = std::getenv("QUORVALE_UPDATE_FIXTURES");
  if (!in || (update && std::string(update) == "1")) {
    std::ofstream(path, std::ios::binary) << actual;
    if (!in) ADD_FAILURE() << "fixture " << name << " was missing and has been written; check it and run again";
    return false;
  }
  std::stringstream contents;
  contents << in.rdbuf();
  expected = contents.str();
  return true;
}

// Compares a screen in fixture form with tests/fixtures/<name>; reports the first differing rows.
inline void ExpectFixtureText(const std::string& actual, const std::string& name) {
  std::string expected;
  if (!LoadFixture(actual, name, expected) || expected == actual) return;
  std::istringstream e(expected), a(actual);
  std::string el, al;
  int line = 0, shown = 0;
  std::ostringstream diff;
  while (std::getline(e, el) && std::getline(a, al) && shown < 6) {
    ++line;
    if (el != al) {
      diff << "line " << line << "\n  expected: " << el << "\n  actual:   " << al << "\n";
      ++shown;
    }
  }
  ADD_FAILURE() << "screen differs from fixture " << name << ":\n" << diff.str();
}

inline void ExpectScreenMatchesFixture(const Screen& screen, const std::string& name) {
  ExpectFixtureText(ScreenToFixtureText(screen), name);
}

}  // namespace quorvale::testing
