// The terminal as the console reaches it: bytes out, bytes in, and the few events that signals
// bring. The real one is PosixTerminal; tests supply their own.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/charsets.h"
#include "console/held_modifiers.h"

namespace quorvale {

// How a terminal is told the cursor's shape: the common CSI n SP q, or the Linux console's own
// CSI ? n c (it ignores the other), which also has the half-height block.
enum class CursorShapes : std::uint8_t { Common, LinuxConsole };

class Terminal {
 public:
  static constexpr int kInputClosed = -1;

  virtual ~Terminal() = default;

  // Writes the bytes of one frame, in one write() where the system allows it.
  virtual void Write(std::string_view bytes) = 0;
  // Reads what is available without waiting: the count, 0 when nothing is there yet, or
  // kInputClosed once the input has ended (end of file, EIO, hang-up).
  virtual int Read(std::uint8_t* buffer, int capacity) = 0;
  // The modifier keys held as the bytes of the last Read arrived, from a terminal whose key
  // bytes leave some of them out; none held where the terminal cannot tell.
  virtual HeldModifiers ModifiersOfLastRead() const { return {}; }
  // Sleeps until input (or its end, or a signal event) is there, or timeoutMs passes; -1 waits
  // without limit. Returns whether something is there.
  virtual bool WaitForInput(int timeoutMs) = 0;

  // Whether standard input is the keyboard and standard output the screen.
  virtual bool InputIsKeyboard() const = 0;
  virtual bool OutputIsScreen() const = 0;

  // Events from signals, each reported once: a break request (SIGINT stands for Ctrl-Break),
  // and a need to repaint the whole screen (after a resize or a resume).
  virtual bool TakeBreakRequest() = 0;
  virtual bool TakeRepaintRequest() = 0;

  // The terminal's size, so that a smaller terminal gets only what fits: as it was at the start,
  // or at the last repaint request that a resize brought (taken before every frame).
  virtual int columns() const = 0;
  virtual int rows() const = 0;

  virtual CursorShapes cursorShapes() const { return CursorShapes::Common; }
  // The character set the terminal shows and types: what the screen is written in, what typed
  // bytes beyond ASCII are read as.
  virtual Charset charset() const { return Charset::Utf8; }

  // Puts the terminal back as it was found; safe to call more than once.
  virtual void Restore() = 0;
};

}  // namespace quorvale
