#include "console/posix/locale_codeset.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

namespace quorvale {

namespace {

// The locale name the environment gives for character types, as the C library picks it.
std::string_view LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// "en_US.UTF-8@euro" names the codeset UTF-8 ("utf8" is the usual short spelling of it), "C"
// and "POSIX" ASCII; empty where the name leaves it to the locale's own definition.
std::string CodesetInName(std::string_view name) {
  if (name == "C" || name == "POSIX") return "ANSI_X3.4-1968";
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view spelt = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  std::string codeset;
  for (char c : spelt) codeset.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return codeset == "UTF8" ? std::string("UTF-8") : codeset;
}

}  // namespace

std::string LocaleCodeset() {
  // A name that says its codeset is taken at its word: loading the locale to ask would cost a
  // third of the start, and a locale the system lacks would read as ASCII where the terminal
  // is most likely what the name says.
  if (std::string named = CodesetInName(LocaleName()); !named.empty()) return named;
  // A locale object of its own: the process's locale stays the C one everything else assumes.
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return "ANSI_X3.4-1968";
  std::string codeset(::nl_langinfo_l(CODESET, locale));
  ::freelocale(locale);
  return codeset;
}

}  // namespace quorvale
