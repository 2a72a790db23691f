// The character set of the locale that the environment names (LC_ALL, LC_CTYPE, LANG): the one
// thing the program takes from its environment, so that a terminal not set to UTF-8 still gets
// a screen it can show.
#pragma once
#include <string>

namespace quorvale {

// The codeset's name ("UTF-8", "ANSI_X3.4-1968", "ISO-8859-1"): as the locale's name spells it
// where it does (en_US.UTF-8, C), otherwise as the C library's definition of the locale gives
// it (nl_langinfo); ASCII for a locale the system does not have.
std::string LocaleCodeset();

}  // namespace quorvale
