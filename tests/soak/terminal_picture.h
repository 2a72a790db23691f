// What a terminal shows after the bytes the program wrote to it: a small emulator of the
// control functions the renderer sends (cursor placement and moves, colours, clearing, cursor
// shape and visibility, the bell, synchronized output) and of UTF-8 text, or of an eight-bit
// character set's text with the line-drawing set switched in and out. The soak compares it
// with the screen model at every wait: where the terminal is large enough, it must show the
// model (a space's foreground counts only under a visible cursor or beside a glyph).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/charsets.h"
#include "console/screen.h"

namespace quorvale::testing {

class TerminalPicture {
 public:
  // A cell no byte has reached since the terminal took this size.
  static constexpr char32_t kUnknown = 0xFFFFFFFF;

  TerminalPicture() { Resize(kCols, kRows); }

  // The window changed size: what it shows is unknown until the program paints it again.
  void Resize(int columns, int rows);
  void Feed(std::string_view bytes);
  // The terminal's character set from now on (UTF-8 at first).
  void UseCharset(Charset charset) { charset_ = charset; }

  // Where the picture and the model differ, one line each (the first few). A terminal smaller
  // than the screen shows the size notice, or once the run has ended the top left of the model.
  std::vector<std::string> Differences(const Screen& screen, bool runEnded = false) const;

  // Bytes the emulator did not understand, or that broke what the renderer promises.
  const std::vector<std::string>& oddities() const { return oddities_; }
  int bells() const { return bells_; }

 private:
  struct Glyph {
    char32_t ch = kUnknown;
    int fg = 39;  // SGR codes: 30..37, 90..97, 39 the default
    int bg = 49;  // 40..47, 49 the default
    bool blink = false;
  };

  void Put(char32_t ch);
  void EightBit(unsigned char b);
  // What the terminal shows for a cell of the model: its glyph, or in an eight-bit set the
  // glyph or line that stands for it.
  char32_t Expected(std::uint8_t cp437) const;
  void Step(unsigned char b);
  void Relative(char final, int n);
  void ColumnMustBeCertain(const std::string& what);
  void Control(char final, const std::string& parameters, char intermediate);
  void Select(const std::string& parameters);
  void Odd(std::string what);
  std::vector<std::string> NoticeDifferences(const Screen& screen) const;
  std::size_t CellIndex(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - 1);
  }

  int columns_ = 0, rows_ = 0;
  std::vector<Glyph> cells_;
  int row_ = 1, column_ = 1;
  bool pendingWrap_ = false;
  bool lineFed_ = false;
  Glyph pen_;
  bool bold_ = false;  // the Linux console's intensity, which 90-97 turn on
  bool cursorVisible_ = true;
  int cursorStyle_ = 0;
  bool synchronized_ = false;
  int bells_ = 0;

  // Parser state.
  enum class State { Text, Escape, Sequence, Designate } state_ = State::Text;
  Charset charset_ = Charset::Utf8;
  bool lineDrawing_ = false;  // the line-drawing set is in
  std::string parameters_;
  char intermediate_ = 0;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;

  std::vector<std::string> oddities_;
};

}  // namespace quorvale::testing
