// The modifier keys held down as a key arrived, from a terminal that sends some keys with
// modifiers as the plain key's bytes but can say which modifiers are held (the Linux console).
#pragma once

namespace quorvale {

struct HeldModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  friend bool operator==(const HeldModifiers&, const HeldModifiers&) = default;
};

}  // namespace quorvale
