// The locale's codeset, the one thing the program takes from its environment: LC_ALL before
// LC_CTYPE before LANG, a name's own codeset, the C library's answer for the rest.
#include "console/posix/locale_codeset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/charsets.h"

namespace quorvale {
namespace {

// Sets the three variables for one case and puts back what the test process had.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (int i = 0; i < 3; ++i)
      if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
  }
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i]);
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }

  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};

 private:
  std::optional<std::string> saved_[3];
};

TEST(LocaleCodeset, TheVariableThatCountsNamesTheCodeset) {
  const struct {
    std::optional<std::string> all, ctype, lang;
    std::string codeset;
  } cases[] = {
      {std::nullopt, std::nullopt, "en_US.UTF-8", "UTF-8"},
      {std::nullopt, std::nullopt, "de_DE.utf8@euro", "UTF-8"},
      {std::nullopt, std::nullopt, "C", "ANSI_X3.4-1968"},
      {std::nullopt, std::nullopt, "POSIX", "ANSI_X3.4-1968"},
      {std::nullopt, std::nullopt, std::nullopt, "ANSI_X3.4-1968"},
      {std::nullopt, std::nullopt, "en_US.ISO-8859-1", "ISO-8859-1"},
      {std::nullopt, std::nullopt, "ru_RU.KOI8-R", "KOI8-R"},
      {std::nullopt, "C", "en_US.UTF-8", "ANSI_X3.4-1968"},
      {"C.UTF-8", "C", "C", "UTF-8"},
      {"", "", "fr_FR.ISO-8859-15", "ISO-8859-15"},
      // No codeset in the name and no such locale here: the C library's own, ASCII.
      {std::nullopt, std::nullopt, "xx_NOWHERE", "ANSI_X3.4-1968"},
  };
  LocaleVariables keep;
  for (const auto& c : cases) {
    LocaleVariables::Set("LC_ALL", c.all);
    LocaleVariables::Set("LC_CTYPE", c.ctype);
    LocaleVariables::Set("LANG", c.lang);
    EXPECT_EQ(LocaleCodeset(), c.codeset)
        << c.all.value_or("-") << " " << c.ctype.value_or("-") << " " << c.lang.value_or("-");
  }
}

// Every codeset this reads for the sets the screen can be drawn in is one CharsetOfCodeset knows.
TEST(LocaleCodeset, ReadsAsTheSetsTheScreenIsDrawnIn) {
  LocaleVariables keep;
  LocaleVariables::Set("LC_ALL", std::nullopt);
  LocaleVariables::Set("LC_CTYPE", std::nullopt);
  for (const char* lang : {"en_US.UTF-8", "C", "en_GB.iso88591", "de_DE.ISO-8859-15@euro"}) {
    LocaleVariables::Set("LANG", std::string(lang));
    EXPECT_TRUE(CharsetOfCodeset(LocaleCodeset()).has_value()) << lang << ": " << LocaleCodeset();
  }
}

}  // namespace
}  // namespace quorvale
