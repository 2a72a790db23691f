// The signals that concern a full-screen program on its own terminal: a break, a resize, a
// stop and continue, the signals that end a run and the fatal ones. Their handlers put the
// terminal back as it was found before the process stops or ends, so they see one shared copy
// of what to put back; only one terminal can hold the signals at a time.
#pragma once
#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvale {

// What the handlers put back, and where.
struct TerminalModes {
  int in = -1;
  int out = -1;
  // A descriptor of the program's own on the terminal's output, non-blocking: neither a frame
  // nor the end can hang on a terminal that takes no output, and the shell's descriptor keeps
  // its mode. -1 where the terminal could not be opened again; out is used then.
  int screen = -1;
  bool rawMode = false;      // saved is to come back at the end
  bool screenModes = false;  // the start modes went out and restore is due
  termios saved{};
  termios raw{};
  std::string_view restore;  // the end sequence, held by the terminal: it must outlive the run
};

// How long the end may spend writing to a terminal that does not take its output: with the
// rest of the end, the program is gone within a second of the signal.
constexpr int kEndWriteMs = 900;

// Takes the signals over for the terminal described by modes; the handlers write a byte to
// wakeWrite for every event a waiting reader must see. False when another terminal holds them.
// Called with the signals blocked (SignalBlock), as a signal ignored at the start is briefly
// taken before it is put back.
bool TakeSignals(const TerminalModes& modes, int wakeWrite);
// The modes are in force from now on: a stop or an ending signal puts the terminal back.
void ModesEntered();
// A new end sequence, once the terminal has said more of how it was found (signals held off).
void ChangeRestore(std::string_view restore);
// Async-signal-safe: the terminal as it was found (restore written only when writeOutput,
// within kEndWriteMs, after the rest of a character that a frame was cut in).
void LeaveModes(bool writeOutput);
// Leaves the modes and gives every signal back to what handled it before.
void GiveBackSignals(bool writeOutput);
// Async-signal-safe work that a signal ending the run does once the terminal is back, before
// the process ends (a print job left open is cancelled); none when null.
void SetEndingWork(void (*work)());

// Writes one frame to the screen descriptor of the terminal holding the signals, waiting for
// as long as the terminal takes to accept it. A signal that ends the run or stops it while
// the frame goes out acts between two writes, where the handlers know how far the frame got.
// False when the terminal refused it (errno says why).
bool WriteFrame(const char* data, std::size_t size);

// The events the handlers noted, each taken once.
bool TakeBreakRequest();
bool TakeRepaintRequest();
bool TakeSizeChange();
bool ResumePending();  // continued after a stop; cleared by ModesEntered
bool SignalsTaken();

// Async-signal-safe: writes all of data, waiting while the terminal takes no more, until
// deadlineMs on the monotonic clock or, with kNoDeadline, for as long as it takes.
constexpr std::int64_t kNoDeadline = -1;
bool WriteFully(int fd, const char* data, std::size_t size, std::int64_t deadlineMs);

// Holds the asynchronous signals off while the shared state changes.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_{};
};

}  // namespace quorvale
