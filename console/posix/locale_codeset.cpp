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

// "en_US.UTF-8@euro" names the codeset UTF-8; "utf8" is the usual short spelling of it.
std::string CodesetInName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
  std::string codeset(name.substr(dot + 1, name.find('@', dot) - dot - 1));
  for (char& c : codeset)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (codeset == "UTF8") return "UTF-8";
  return codeset;
}

}  // namespace

std::string LocaleCodeset() {
  // A locale object of its own: the process's locale stays the C one everything else assumes.
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return CodesetInName(LocaleName());
  std::string codeset = ::nl_langinfo_l(CODESET, locale);
  ::freelocale(locale);
  return codeset;
}

}  // namespace quorvale
