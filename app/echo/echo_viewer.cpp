#include "app/echo/echo_viewer.h"

#include <algorithm>
#include <span>
#include <string>

#include "app/contact_settings.h"
#include "app/echo/echo_areas.h"
#include "app/screen_pieces.h"
#include "app/steps.h"
#include "console/palette.h"

namespace quorvale {

namespace {

// Twelve areas to a page, from row 8 down; the prompt on row 21 says whether more follow.
constexpr std::size_t kAreasPerPage = 12;
constexpr int kFirstAreaRow = 8;
constexpr int kTextColumn = 7;
constexpr int kPromptRow = 21;
static_assert(kFirstAreaRow + static_cast<int>(kAreasPerPage) <= kPromptRow,
              "a page's areas must end above its prompt");

struct Prompt {
  int column;
  std::string_view text;
};
constexpr Prompt kMorePrompt{26, "   Press any key to continue."};
constexpr Prompt kLastPrompt{18, "  END OF LIST     Press any key to continue."};

void AddPage(Steps& s, std::span<const EchoArea> areas, const Prompt& prompt) {
  s.Color(palette::kLightCyan, palette::kBlack);
  s.Frame(4, 22, 5, 69);
  s.Color(palette::kCyan, palette::kBlack);
  s.Put(5, kTextColumn, s.Keep(std::string(6, ' ') + "Send all Areafixes and mail to " + std::string(HubAddress)));
  s.Put(6, kTextColumn, s.Keep(std::string(67, '_')));
  int row = kFirstAreaRow;
  for (const EchoArea& area : areas) s.Put(row++, kTextColumn, s.Keep(EchoScreenLine(area)));
  s.Color(palette::kLightGrey, palette::kBlack);
  s.Put(kPromptRow, prompt.column, prompt.text);
  s.WaitForKey();
}

}  // namespace

void ViewEchoList(Console& console, ErrorTrap& trap) {
  Steps s(console);
  // The pull-down goes: the rule and the backdrop rows under it are drawn again.
  DrawRule(s);
  DrawBackdrop(s, 4, 6);
  // The table in pages of twelve, the last page with what is left.
  for (std::span<const EchoArea> rest = EchoAreaTable(); !rest.empty();) {
    const std::size_t count = std::min(rest.size(), kAreasPerPage);
    AddPage(s, rest.first(count), count == rest.size() ? kLastPrompt : kMorePrompt);
    rest = rest.subspan(count);
  }
  trap.Run(s);
}

}  // namespace quorvale
