/*
 * Holds the table of echo areas and renders its rows as text in two layouts. The listing form may
 * spread an area over several lines, while the screen form gives each area one line with its own
 * shorter wording. Both go through Padded to line up the text column, and callers that want the
 * raw rows read them through EchoAreaTable. A compile-time check ties the tags to the hub zone the
 * program is built for.
 */
#include "app/echo/echo_areas.h"

#include "build_settings.h"

namespace quorvale {

namespace {

// Both widths exceed the longest tag, 77_MODEMS&MAILERS_TECH with 22 characters, so at least two
// blanks stand between a tag and its text. A tag that filled the width would run into its text.
constexpr std::size_t kTagLineWidth = 24;    // listing form: the text starts at character 26
constexpr std::size_t kScreenTagWidth = 25;  // screen form: the text starts at character 27

// Alphabetical by tag, except that 77_TECH_SUPPORT stands before 77_SYSOP_CHAT, as the hub
// has always listed them. Texts are used exactly as written here, trailing blanks included.
constexpr std::array<EchoArea, 30> kEchoAreas{{
    {"77_AMIGA_USERS", {"Amiga owners helping Amiga owners"}, "Amiga computers, software and help"},
    {"77_ANSI_ART", {"ANSI and ASCII art, screens and menus"}, "ANSI art, logos and menu screens"},
    {"77_ASTRONOMY", {"Backyard telescopes and the night sky"}, "Stargazing and amateur astronomy"},
    {"77_BBS_ADS", {"Advertise your board here, and only here"}, "Board advertisements only"},
    {"77_BBS_SOFTWARE", {"Setting up and running BBS packages"}, "BBS software setup and support"},
    {"77_BUY_SELL_TRADE", {"Used gear for sale or swap, no businesses"}, "Used computer gear for sale or swap"},
    {"77_CHESS", {"Chess talk and games played by netmail"}, "Chess talk and games by mail"},
    {"77_DOOR_GAMES", {"Online door games, scores and setup tips"}, "Door games: setup, scores, tips"},
    {"77_ELECTRONICS", {"Soldering irons, circuits and kits"}, "Hobby electronics and kit building"},
    {"77_FILE_ECHO_TALK", {"File echoes: what is new, what is missing"}, "Talk about the network's file echoes"},
    {"77_HAMS", {"Ham radio"}, "Amateur radio, packet and licensing"},
    {"77_HARDWARE", {"PC hardware: boards, drives, upgrades"}, "PC hardware and upgrades"},
    {"77_HUMOR", {"Jokes and funny stories, keep it clean"}, "Clean jokes and funny stories"},
    {"77_LINUX_UNIX", {"Linux, BSD and other Unix-like systems"}, "Linux and Unix-like systems"},
    {"77_MODEMS&MAILERS_TECH",
     {"Modem setup, mailers, tossers and nodelists"},
     "Modems, mailers, tossers and the nodelist"},
    {"77_MOVIES&TV", {"Films, television and video reviews"}, "Movies and TV talk"},
    {"77_MUSIC", {"All kinds of music, trackers and MIDI"}, "Music of every kind, MIDI and MODs"},
    {"77_NET_NEWS",
     {"Network news from the coordinator and", "the hubs; read only for most nodes"},
     "Network news (read only)"},
    {"77_OS2_USERS", {"OS/2 users, programs and questions"}, "OS/2 help and discussion"},
    {"77_PC_GAMES",
     {"Computer games: reviews, hints and", "cheats for the games you play at home"},
     "PC games, reviews and hints"},
    {"77_POLITICS",
     {"Politics and current events. Keep it", "civil; personal attacks are not allowed"},
     "Politics and current events"},
    {"77_PROGRAMMING",
     {"Programming in any language: C, Pascal,", "assembler, BASIC and more"},
     "Programming in any language"},
    {"77_RETRO_COMPUTING",
     {"Old computers and the people who keep", "them running: 8-bit machines and more"},
     "Classic and 8-bit computers"},
    {"77_ROLE_PLAYING",
     {"Role-playing games of every kind:", "tabletop, play by mail and online", "campaigns. Find a group near you"},
     "Role-playing games and campaigns"},
    {"77_SCI_FI", {"Science fiction books, films and fandom"}, "Science fiction and fandom"},
    {"77_SHAREWARE", {"Shareware and freeware news and reviews "}, "Shareware and freeware reviews"},
    {"77_TECH_SUPPORT",
     {"Computer help for everyone: ask your", "question and another member will answer"},
     "General computer help"},
    {"77_SYSOP_CHAT",
     {"Sysops talking shop: running a board,", "callers, costs and the network"},
     "Sysop to sysop discussion"},
    {"77_TRIVIA", {"Trivia contests and puzzles"}, "Trivia fun"},
    {"77_WEATHER", {"Weather watching and storm spotting"}, "Weather watchers and storm spotters"},
}};

// The tags name the hub's zone; a program built for another zone would hand out tags that no
// hub of that zone carries.
constexpr bool EveryTagStartsWithHubZone() {
  // Evaluated by the compiler through the assertion below, so a mismatch stops the build and costs
  // nothing at run time.
  const std::string_view zone = build::kHubZone;
  for (const EchoArea& area : kEchoAreas) {
    if (!area.tag.starts_with(zone)) return false;
    // The prefix alone is not enough: zone "7" also begins "77_CHESS", but the character after it
    // is '7', not '_'. The size test comes first so that the index stays inside the tag.
    if (area.tag.size() <= zone.size() || area.tag[zone.size()] != '_') return false;
  }
  return true;
}
static_assert(EveryTagStartsWithHubZone(),
              "the echo area tags begin with zone 77 and an underscore, but QUORVALE_HUB_ADDRESS names another "
              "zone: build with a zone 77 hub address, or rewrite the tags in app/echo/echo_areas.cpp");

// Fills with blanks on the right and never cuts: text already at or over the width comes back
// unchanged. The comparison also keeps the unsigned subtraction from wrapping around.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it and its subspans
// for the whole run.
std::span<const EchoArea> EchoAreaTable() { return kEchoAreas; }

// Gives 39 lines for the 30 areas, since eight of them need nine continuation lines between them.
// The printed list and the file add their own headings around these, so a change here shows in
// both.
std::vector<std::string> EchoListingLines() {
  std::vector<std::string> lines;
  for (const EchoArea& area : kEchoAreas) {
    std::string first = " ";
    first += Padded(area.tag, kTagLineWidth);
    // Used without a check, so each area needs a first text. For 77_HAMS the line is one blank,
    // the 7-character tag, 17 blanks and then "Ham radio".
    first += area.listingText[0];
    lines.push_back(std::move(first));
    // Starts at 1 because text 0 is already on the tag's line. An area with one text adds nothing
    // here; 77_ROLE_PLAYING, with three, adds two lines.
    for (std::size_t i = 1; i < area.listingTextCount(); ++i)
      lines.push_back(std::string(1 + kTagLineWidth, ' ') + std::string(area.listingText[i]));
  }
  return lines;
}

// One area is always one line, which the viewer relies on when it gives each area a single row.
// The widest is 1 + 25 + 41 = 67 characters, the same as the underscore rule on the viewer's page.
std::string EchoScreenLine(const EchoArea& area) {
  std::string line = " ";
  line += Padded(area.tag, kScreenTagWidth);
  line += area.screenText;
  return line;
}

}  // namespace quorvale
