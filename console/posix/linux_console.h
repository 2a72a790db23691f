// What only the Linux virtual console can say about its keyboard: which modifier keys are held
// now. Its default keymap sends Ctrl-Left, Ctrl-End, Shift-Tab and the like as the plain keys.
#pragma once

#include "console/held_modifiers.h"

namespace quorvale {

// The kernel's shift state (one bit per kind of modifier key in the keymap) as modifiers.
HeldModifiers ModifiersFromShiftState(unsigned state);
// The modifiers held now on the console fd belongs to; none where fd is no console or the
// kernel does not say (only the console's own controlling process may ask).
HeldModifiers ConsoleModifiersHeld(int fd);

}  // namespace quorvale
