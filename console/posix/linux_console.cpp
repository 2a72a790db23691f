#include "console/posix/linux_console.h"

#include <sys/ioctl.h>

#if defined(__linux__) && __has_include(<linux/tiocl.h>)
#include <linux/tiocl.h>
#endif

namespace quorvale {

namespace {

// The keymap's modifier kinds, as bit numbers of the shift state: Shift, AltGr, Control, Alt,
// ShiftL, ShiftR, CtrlL, CtrlR. AltGr counts as Alt: the PC keyboard has an Alt on both sides.
constexpr unsigned kShiftBits = 1u << 0 | 1u << 4 | 1u << 5;
constexpr unsigned kCtrlBits = 1u << 2 | 1u << 6 | 1u << 7;
constexpr unsigned kAltBits = 1u << 1 | 1u << 3;

}  // namespace

HeldModifiers ModifiersFromShiftState(unsigned state) {
  return {(state & kShiftBits) != 0, (state & kCtrlBits) != 0, (state & kAltBits) != 0};
}

HeldModifiers ConsoleModifiersHeld(int fd) {
#ifdef TIOCL_GETSHIFTSTATE
  char arg = TIOCL_GETSHIFTSTATE;  // the answer comes back in the same byte
  if (::ioctl(fd, TIOCLINUX, &arg) == 0) return ModifiersFromShiftState(static_cast<unsigned char>(arg));
#else
  (void)fd;
#endif
  return {};
}

}  // namespace quorvale
