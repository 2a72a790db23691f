// The character set of the locale that the environment names (LC_ALL, LC_CTYPE, LANG): the one
// thing the program takes from its environment, so that a terminal not set to UTF-8 still gets
// a screen it can show.
#pragma once
#include <string>

namespace quorvale {

// The codeset's name as the C library gives it ("UTF-8", "ANSI_X3.4-1968", "ISO-8859-1"). A
// locale the system does not have is taken at its word: the codeset in its name, else ASCII.
std::string LocaleCodeset();

}  // namespace quorvale
