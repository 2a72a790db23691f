#include "app/echo/echo_viewer.h"

#include <string>
#include <vector>

#include "app/contact_settings.h"
#include "app/echo/echo_areas.h"
#include "app/screen_pieces.h"
#include "app/step_list.h"

namespace quorvale {

namespace {

constexpr std::size_t kAreasPerPage = 12;
constexpr int kFirstAreaRow = 8;
constexpr int kTextColumn = 7;

struct Page {
  std::size_t firstArea;  // 0-based index into the table
  std::size_t areaCount;
  int promptColumn;
  std::string_view prompt;
};

constexpr std::string_view kMorePrompt = "   Press any key to continue.";
constexpr std::string_view kLastPrompt = "  END OF LIST     Press any key to continue.";

void AddPage(StepList& s, const Page& page) {
  s.Color(11, 0);
  s.Frame(4, 22, 5, 69);
  s.Color(3, 0);
  s.Put(5, kTextColumn, std::string(6, ' ') + "Send all Areafixes and mail to " + std::string(HubAddress));
  s.Put(6, kTextColumn, std::string(67, '_'));
  const std::span<const EchoArea> areas = EchoAreaTable().subspan(page.firstArea, page.areaCount);
  int row = kFirstAreaRow;
  for (const EchoArea& area : areas) s.Put(row++, kTextColumn, EchoScreenLine(area));
  s.Color(7, 0);
  s.Put(21, page.promptColumn, std::string(page.prompt));
  s.WaitForKey();
}

}  // namespace

void ViewEchoList(Console& console, ErrorTrap& trap) {
  const std::size_t total = EchoAreaTable().size();
  const Page pages[] = {
      {0, kAreasPerPage, 26, kMorePrompt},
      {kAreasPerPage, kAreasPerPage, 26, kMorePrompt},
      {2 * kAreasPerPage, total - 2 * kAreasPerPage, 18, kLastPrompt},
  };
  StepList s(console);
  // The pull-down goes: the rule and the backdrop rows under it are drawn again.
  s.Add([&console] { DrawRule(console); });
  s.Add([&console] { DrawBackdrop(console, 4, 6); });
  for (const Page& page : pages) AddPage(s, page);
  trap.Run(s.steps());
}

}  // namespace quorvale
