/*
 * Replays the bytes sent to a terminal into a grid of cells, then lists where that grid departs
 * from the screen model. Feed runs a state machine one byte at a time: text ends in Put, which
 * writes with the current pen, and finished control sequences go to Control, which moves the
 * cursor, erases or changes the pen. Unexpected input is noted through Odd and parsing goes on.
 * Resize has to come before the bytes painted for a new size, because it forgets the old cells.
 * Differences changes nothing; it translates the model into the terminal's characters and colour
 * codes and compares those.
 */
#include "soak/terminal_picture.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/cp437.h"
#include "console/size_notice.h"

namespace quorvale::testing {

namespace {

// Later oddities are dropped, so one early mistake that repeats cannot grow the list without end.
constexpr std::size_t kMaxOddities = 8;

// The text palette numbers blue, green and red as bits 1, 2 and 4; terminal colours number
// red, green and blue as 1, 2 and 4.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Colours 8 to 15 are the bright ones: 12 keeps its low bits, 4, which map to 1 and give 91, while
// plain 4 gives 31.
int ForegroundCode(const CellColor& c) { return c.fg < 8 ? 30 + kAnsiOf[c.fg] : 90 + kAnsiOf[c.fg & 7]; }
int BackgroundCode(const CellColor& c) { return 40 + kAnsiOf[c.bg & 7]; }

// Splits at semicolons and skips other characters, so "?25" gives {25} and "0;91" gives {0, 91}.
// The result has at least one element, 0 for an empty string, which lets callers read the first
// without a check. The cap keeps the multiplication by ten within an int.
std::vector<int> Numbers(const std::string& parameters) {
  std::vector<int> numbers(1, 0);
  for (char ch : parameters) {
    if (ch == ';') numbers.push_back(0);
    else if (ch >= '0' && ch <= '9') numbers.back() = std::min(numbers.back() * 10 + (ch - '0'), 1'000'000);
  }
  return numbers;
}

// The glyphs of the line-drawing set's bytes 0x5F..0x7E.
constexpr std::u32string_view kLineDrawing =
    U" \u25C6\u2592\u2409\u240C\u240D\u240A\u00B0\u00B1\u2424\u240B\u2518\u2510\u250C\u2514\u253C\u23BA"
    U"\u23BB\u2500\u23BC\u23BD\u251C\u2524\u2534\u252C\u2502\u2264\u2265\u03C0\u2260\u00A3\u00B7";
// One entry for each byte from 0x5F to 0x7E, 32 in all; a lost or doubled glyph would shift the
// ones after it.
static_assert(kLineDrawing.size() == 0x7F - 0x5F);

// The Unicode character of an eight-bit set's byte 0xA0..0xFF.
char32_t UpperCharacter(Charset charset, unsigned char b) {
  // Latin-9 departs from Latin-1 at these eight bytes only; the rest fall through to the plain
  // return.
  if (charset == Charset::Latin9) {
    constexpr std::pair<unsigned char, char32_t> kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                                                              {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                                                              {0xBD, 0x0153}, {0xBE, 0x0178}};
    for (const auto& [byte, ch] : kLatin9)
      if (byte == b) return ch;
  }
  // Latin-1 bytes have the same numbers as their Unicode characters, so no table is needed.
  return b;
}

std::string CodePoint(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return ch == TerminalPicture::kUnknown ? "nothing" : text;
}

}  // namespace

void TerminalPicture::Resize(int columns, int rows) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  // CellIndex multiplies by columns_, so old cells would land in the wrong places at a new width;
  // the grid starts over as unknown.
  cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), Glyph{});
  // The cursor stays at 1 or more even when there are no rows or columns, since positions count
  // from 1.
  row_ = std::min(row_, std::max(rows_, 1));
  column_ = std::min(column_, std::max(columns_, 1));
  pendingWrap_ = false;
}

void TerminalPicture::Odd(std::string what) {
  if (oddities_.size() < kMaxOddities) oddities_.push_back(std::move(what));
}

void TerminalPicture::Feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::Text:
        // Printable ASCII goes this way too, because the line-drawing set may replace it. Control
        // bytes and DEL fall through to the handling shared with UTF-8.
        if (charset_ != Charset::Utf8 && b >= 0x20 && b != 0x7F) {
          EightBit(b);
          continue;
        }
        if (utf8Left_ > 0) {
          if ((b & 0xC0) == 0x80) {
            // Each continuation byte adds six bits: E2 94 80 starts as 2, becomes 0x94, then
            // 0x2500, and is put once no bytes are left to come.
            utf8_ = (utf8_ << 6) | (b & 0x3F);
            if (--utf8Left_ == 0) Put(utf8_);
            continue;
          }
          Odd("a UTF-8 character cut short");
          // The byte that cut the character short is not swallowed: it goes on below as a fresh
          // start, so an Esc there still opens a sequence.
          utf8Left_ = 0;
        }
        // The state lives in the object, so a sequence or character split between two calls of
        // Feed is still read whole.
        if (b == 0x1B) state_ = State::Escape;
        else if (b == 0x07) ++bells_;
        else if (b == '\r' || b == '\n' || b == '\b') Step(b);
        else if (b < 0x20 || b == 0x7F) Odd("the control byte " + std::to_string(b));
        else if (b < 0x80) Put(b);
        else if (b >= 0xC2 && b <= 0xDF) utf8_ = b & 0x1F, utf8Left_ = 1;
        else if (b >= 0xE0 && b <= 0xEF) utf8_ = b & 0x0F, utf8Left_ = 2;
        else if (b >= 0xF0 && b <= 0xF4) utf8_ = b & 0x07, utf8Left_ = 3;
        else Odd("the byte " + std::to_string(b) + ", which is no UTF-8");
        break;
      case State::Escape:
        if (b == '[') {
          state_ = State::Sequence;
          parameters_.clear();
          intermediate_ = 0;
        } else if (b == '(' && charset_ != Charset::Utf8) {
          state_ = State::Designate;
        } else {
          Odd("Esc followed by " + std::to_string(b));
          state_ = State::Text;
        }
        break;
      case State::Designate:
        // An unknown designation is reported and leaves the current set as it was.
        if (b == '0' || b == 'B') lineDrawing_ = b == '0';
        else Odd("a character set designated by " + std::to_string(b));
        state_ = State::Text;
        break;
      case State::Sequence:
        // This range holds digits and semicolons but also '?', which Control later looks for at
        // the front of the parameters.
        if (b >= 0x30 && b <= 0x3F) parameters_ += static_cast<char>(b);
        else if (b >= 0x20 && b <= 0x2F) intermediate_ = static_cast<char>(b);
        else {
          if (b >= 0x40 && b <= 0x7E) Control(static_cast<char>(b), parameters_, intermediate_);
          else Odd("a control sequence broken by the byte " + std::to_string(b));
          state_ = State::Text;
        }
        break;
    }
  }
}

// A byte of text in an eight-bit set: never one of its controls 0x80..0x9F, never a byte
// beyond ASCII in a seven-bit one.
void TerminalPicture::EightBit(unsigned char b) {
  // The order of the tests matters: the C1 range is reported in every eight-bit set, and bytes
  // from 0xA0 up skip the line-drawing table. Reported bytes put no glyph and leave the cursor
  // where it is.
  if (b >= 0x80 && b < 0xA0) Odd("the C1 control byte " + std::to_string(b));
  else if (b >= 0x80 && charset_ == Charset::Ascii) Odd("the byte " + std::to_string(b) + " in a seven-bit terminal");
  else if (b >= 0x80) Put(UpperCharacter(charset_, b));
  else if (lineDrawing_ && b >= 0x5F) Put(kLineDrawing[b - 0x5F]);
  else Put(b);
}

char32_t TerminalPicture::Expected(std::uint8_t cp437) const {
  if (charset_ == Charset::Utf8) return Cp437ToUnicode(cp437);
  const EightBitGlyph glyph = EightBitGlyphOf(charset_, cp437);
  const auto b = static_cast<unsigned char>(glyph.byte);
  // Gives the same character that EightBit would put with line drawing on: byte 0x71 is entry 18,
  // U+2500. Both sides of the comparison must use the same table.
  if (glyph.lineDrawing && b >= 0x5F && b <= 0x7E) return kLineDrawing[b - 0x5F];
  return b >= 0xA0 ? UpperCharacter(charset_, b) : b;
}

void TerminalPicture::Put(char32_t ch) {
  // Without cells there is nothing to index, so the glyph is dropped before any cursor arithmetic.
  if (columns_ == 0 || rows_ == 0) {
    Odd("text for a terminal without cells");
    return;
  }
  if (lineFed_) Odd("text after a line feed, whose column depends on output processing");
  // The wrap waits for the next glyph: at 80 columns the 80th leaves the cursor in column 80, and
  // only the 81st moves to column 1 of the next row. Filling the last cell therefore does not
  // scroll.
  if (pendingWrap_) {
    pendingWrap_ = false;
    column_ = 1;
    if (row_ == rows_) Odd("text past the last cell, which scrolls the terminal");
    else ++row_;
  }
  Glyph& cell = cells_[CellIndex(row_, column_)];
  // The pen brings colours and blink, but its own character is unknown, so the character must be
  // set after the copy.
  cell = pen_;
  cell.ch = ch;
  if (column_ == columns_) pendingWrap_ = true;
  else ++column_;
}

// The column depends on the terminal after a glyph in its last column (the cursor stays or
// waits to wrap) and after a line feed (which output processing may turn into CR LF).
void TerminalPicture::ColumnMustBeCertain(const std::string& what) {
  if (pendingWrap_) Odd(what + " from the last column, where terminals disagree on the column");
  if (lineFed_) Odd(what + " after a line feed, whose column depends on output processing");
}

// Carriage return, line feed (the column stays where output processing is off) and backspace.
void TerminalPicture::Step(unsigned char b) {
  // A carriage return settles the column, so it ends both doubts: the waiting wrap and the line
  // feed.
  if (b == '\r') {
    column_ = 1;
    pendingWrap_ = false;
    lineFed_ = false;
  } else if (b == '\n') {
    if (row_ >= rows_) Odd("a line feed on the last row, which scrolls the terminal");
    else ++row_;
    lineFed_ = true;
  } else {
    ColumnMustBeCertain("a backspace");
    if (column_ > 1) --column_;
    pendingWrap_ = false;
  }
}

void TerminalPicture::Relative(char final, int n) {
  // A missing or zero count means one step, as in "Esc [ A".
  n = std::max(n, 1);
  if (final == 'A' || final == 'B') {
    const int to = final == 'A' ? row_ - n : row_ + n;
    if (to < 1 || to > rows_) Odd("a cursor move off the terminal");
    // A move up or down leaves the waiting wrap and the line-feed mark alone: the column is as
    // uncertain as before, and a later move along the row reports it.
    row_ = std::clamp(to, 1, std::max(rows_, 1));
    return;
  }
  ColumnMustBeCertain("a move along the row");
  const int to = final == 'C' ? column_ + n : column_ - n;
  if (to < 1 || to > columns_) Odd("a cursor move off the terminal");
  column_ = std::clamp(to, 1, std::max(columns_, 1));
  pendingWrap_ = false;
}

void TerminalPicture::Control(char final, const std::string& parameters, char intermediate) {
  const std::vector<int> n = Numbers(parameters);
  const bool privateMode = !parameters.empty() && parameters[0] == '?';
  // The space before the final q marks the cursor style, so it is taken before other intermediates
  // are refused.
  if (intermediate == ' ' && final == 'q') {
    cursorStyle_ = n[0];
    return;
  }
  if (intermediate != 0) return Odd("an unknown control sequence ending in ' " + std::string(1, final) + "'");
  switch (final) {
    // Missing or zero coordinates mean 1, so a bare H goes to the top left. An absolute position
    // also clears any doubt about the column.
    case 'H':
      // A terminal keeps the cursor on its cells, whatever it is asked.
      row_ = std::clamp(n[0] == 0 ? 1 : n[0], 1, std::max(rows_, 1));
      column_ = std::clamp(n.size() < 2 || n[1] == 0 ? 1 : n[1], 1, std::max(columns_, 1));
      pendingWrap_ = false;
      lineFed_ = false;
      return;
    case 'J':
      if (n[0] != 2) return Odd("a partial erase");
      // Erased cells count as known spaces in the pen's colours, unlike the unknown cells that
      // Resize leaves. The cursor does not move.
      for (Glyph& g : cells_) g = pen_, g.ch = U' ';
      return;
    case 'A':
    case 'B':
    case 'C':
    case 'D': return Relative(final, n[0]);
    case 'm': return Select(parameters);
    case 'h':
    case 'l':
      if (privateMode && n[0] == 25) cursorVisible_ = final == 'h';
      else if (privateMode && n[0] == 2026) {
        // Each switch must change the state, so an unbalanced begin or end is caught here.
        if (synchronized_ == (final == 'h')) Odd("synchronized output switched twice the same way");
        synchronized_ = final == 'h';
      } else Odd("an unknown mode " + parameters);
      return;
    default: Odd("an unknown control sequence ending in '" + std::string(1, final) + "'");
  }
}

void TerminalPicture::Select(const std::string& parameters) {
  // Codes apply from left to right: "0;91;44" resets the pen, then sets a bright foreground and a
  // background. Empty parameters read as 0 and so reset it as well.
  for (int code : Numbers(parameters)) {
    if (code == 0) pen_ = Glyph{}, bold_ = false;
    else if (code == 22) bold_ = false;
    else if (code == 5) pen_.blink = true;
    else if (code == 25) pen_.blink = false;
    else if (code >= 30 && code <= 37) {
      // The Linux console takes 90-97 as bold with 30-37 and keeps the bold until 0 or 22.
      if (bold_) Odd("a dark foreground that the Linux console shows bright");
      // The colour is taken as sent even after the report, so the picture keeps the plain code and
      // not the bright one the Linux console would show.
      pen_.fg = code;
    } else if (code >= 90 && code <= 97) pen_.fg = code, bold_ = true;
    else if (code >= 40 && code <= 47) pen_.bg = code;
    else Odd("the graphic rendition " + std::to_string(code));
  }
}

// The notice's lines from the top left, blanks elsewhere, no cursor; the bells of the model.
std::vector<std::string> TerminalPicture::NoticeDifferences(const Screen& screen) const {
  std::vector<std::string> out;
  const std::vector<std::string> lines = SizeNoticeLines(columns_, rows_);
  for (int r = 1; r <= rows_; ++r) {
    const std::string line = r <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r - 1)] : "";
    std::string shown;
    for (int c = 1; c <= columns_; ++c) {
      const char32_t ch = cells_[CellIndex(r, c)].ch;
      // Unknown cells become '?' and non-ASCII ones '#', so an unpainted cell does not pass for a
      // blank.
      shown += ch == kUnknown ? '?' : ch < 0x80 ? static_cast<char>(ch) : '#';
    }
    // The line is padded to the full width, so leftovers beside the notice count as differences.
    // It must not be wider than the terminal, as the unsigned subtraction would wrap.
    if (shown != line + std::string(static_cast<std::size_t>(columns_) - line.size(), ' '))
      out.push_back("row " + std::to_string(r) + " of the " + std::to_string(columns_) + "x" + std::to_string(rows_) +
                    " terminal shows \"" + shown + "\", not the size notice");
    if (out.size() >= 3) break;
  }
  if (cursorVisible_) out.push_back("the cursor is shown over the size notice");
  if (bells_ != screen.bellCount())
    out.push_back("the terminal rang " + std::to_string(bells_) + " bells for the model's " +
                  std::to_string(screen.bellCount()));
  return out;
}

std::vector<std::string> TerminalPicture::Differences(const Screen& screen, bool runEnded) const {
  // Only a running program replaces the screen with the notice; after the end even a small
  // terminal is compared with the model, over the area both share.
  if (!runEnded && !ScreenFits(columns_, rows_)) return NoticeDifferences(screen);
  std::vector<std::string> out;
  const int rows = std::min(rows_, kRows), columns = std::min(columns_, kCols);
  const bool cursorShown = screen.cursorShape() != CursorShape::Hidden;
  const int cursorRow = std::min(screen.cursorRow(), rows);
  // A model cursor beyond the last column is taken to be in it, as is one beyond a narrower
  // terminal's edge.
  const int cursorColumn = std::min({screen.cursorColumn(), kCols, columns});
  int differing = 0;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) {
      const Glyph& shown = cells_[CellIndex(r, c)];
      const Cell& model = screen.cell(r, c);
      const char32_t ch = Expected(model.ch);
      const int fg = ForegroundCode(model.color), bg = BackgroundCode(model.color);
      // A space shows its background only; a visible cursor is drawn in the cell's foreground,
      // and a glyph beside may reach a pixel into it.
      auto glyphAt = [&](int column) { return Expected(screen.cell(r, column).ch) != U' '; };
      // The right neighbour is bounded by the model's width, not the terminal's, so at the edge of
      // a narrow terminal a glyph just out of sight still makes the foreground count.
      const bool fgShows = ch != U' ' || (cursorShown && r == cursorRow && c == cursorColumn) ||
                           (c > 1 && glyphAt(c - 1)) || (c < kCols && glyphAt(c + 1));
      if (shown.ch == ch && (shown.fg == fg || !fgShows) && shown.bg == bg && shown.blink == model.color.blink)
        continue;
      // Every differing cell is counted but only three are described; the total follows when there
      // are more.
      if (++differing <= 3)
        out.push_back("the terminal shows " + CodePoint(shown.ch) + " in " + std::to_string(shown.fg) + "/" +
                      std::to_string(shown.bg) + (shown.blink ? " blinking" : "") + " at (" + std::to_string(r) + "," +
                      std::to_string(c) + ") where the model has " + CodePoint(ch) + " in " + std::to_string(fg) + "/" +
                      std::to_string(bg) + (model.color.blink ? " blinking" : "") + " (terminal " +
                      std::to_string(columns_) + "x" + std::to_string(rows_) + ")");
    }
  if (differing > 3) out.push_back(std::to_string(differing) + " cells differ in all");

  if (rows > 0 && columns > 0) {
    const int row = std::min(screen.cursorRow(), rows), column = std::min({screen.cursorColumn(), kCols, columns});
    if (row_ != row || column_ != column)
      out.push_back("the terminal's cursor at (" + std::to_string(row_) + "," + std::to_string(column_) +
                    "), the model's at (" + std::to_string(screen.cursorRow()) + "," +
                    std::to_string(screen.cursorColumn()) + ")");
  }
  const bool shown = screen.cursorShape() != CursorShape::Hidden;
  if (cursorVisible_ != shown) out.push_back(shown ? "the cursor is hidden in line entry" : "the cursor is shown");
  // The style matters only while the cursor is visible: 4 for an underline, 2 for any other
  // visible shape.
  if (shown && cursorStyle_ != (screen.cursorShape() == CursorShape::Underline ? 4 : 2))
    out.push_back("the cursor has the style " + std::to_string(cursorStyle_));
  if (synchronized_) out.push_back("synchronized output left on");
  // Both counts are running totals; Resize does not reset the terminal's.
  if (bells_ != screen.bellCount())
    out.push_back("the terminal rang " + std::to_string(bells_) + " bells for the model's " +
                  std::to_string(screen.bellCount()));
  return out;
}

}  // namespace quorvale::testing
