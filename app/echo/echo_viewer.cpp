#include "app/echo/echo_viewer.h"

#include <string>
#include <vector>

#include "app/contact_settings.h"
#include "app/echo/echo_areas.h"
#include "app/echo/step_list.h"
#include "app/screen_pieces.h"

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

std::string Glyphs(int count, char glyph) { return std::string(static_cast<std::size_t>(count), glyph); }

void AddClearPullDown(StepList& s) {
  s.Color(1, 0);
  s.Put(3, 1, Glyphs(78, glyph::kDouble));
  s.Color(7, 0);
  for (int row = 4; row <= 6; ++row) s.Put(row, 1, Glyphs(78, glyph::kMediumShade));
}

// The box blanks its whole interior, so nothing of the page before shows through.
void AddBox(StepList& s) {
  s.Color(11, 0);
  s.Put(4, 5, std::string(1, glyph::kTopLeft));
  s.Put(4, 6, Glyphs(69, glyph::kDouble));
  s.Put(4, 75, std::string(1, glyph::kTopRight));
  const std::string side(1, glyph::kVertical);
  for (int row = 5; row <= 21; ++row) s.Put(row, 5, side + std::string(69, ' ') + side);
  s.Put(22, 5, glyph::kBottomLeft + Glyphs(69, glyph::kDouble) + glyph::kBottomRight);
}

void AddPage(StepList& s, const Page& page) {
  AddBox(s);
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
  AddClearPullDown(s);
  for (const Page& page : pages) AddPage(s, page);
  trap.Run(s.steps());
}

}  // namespace quorvale
