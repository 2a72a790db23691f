#include "app/echo/echo_listings.h"

#include "app/contact_settings.h"
#include "app/echo/echo_areas.h"
#include "app/screen_pieces.h"
#include "app/steps.h"
#include "console/palette.h"

namespace quorvale {

std::vector<std::string> PrintedEchoListLines() {
  std::vector<std::string> lines = {
      "", "               Echo List for Quorvale", "    Handles are acceptable in all echomail areas",
      "", " Tag Line                 Description", std::string(60, '_'),
      "",
  };
  for (std::string& line : EchoListingLines()) lines.push_back(std::move(line));
  lines.push_back("");
  lines.push_back(" Please send all Areafixes and mail to " + std::string(HubAddress));
  return lines;
}

std::vector<std::string> FileEchoListLines() {
  std::vector<std::string> lines = {
      "             Quorvale Echolist",
      "     Send all Areafixes and mail to " + std::string(HubAddress),
      "     Handles are allowed in all echomail areas",
      std::string(63, '_'),
  };
  for (std::string& line : EchoListingLines()) lines.push_back(std::move(line));
  return lines;
}

void PrintEchoList(Console& console, ErrorTrap& trap, ListingChannel& printer) {
  Steps s(console);
  // Nothing is drawn and the cursor stays where the pull-down's items left it (column 1 under
  // them): a printer prompt from the trap appears there, in this colour, red once the trap has
  // asked to check the printer.
  s.Color(palette::kBrightWhite, palette::kBlack);
  for (std::string& line : PrintedEchoListLines()) s.Add([&printer, line = std::move(line)] { printer.PutLine(line); });
  // A step of its own, so that it comes after the last line even when that line failed.
  s.Add([&printer] { printer.EndListing(); });
  // Comes after the operator's Enter when the listing's end asked to see to the printer.
  s.Add([&printer] { printer.RetryListing(); });
  trap.Run(s);
}

void WriteEchoListFile(Console& console, ErrorTrap& trap, FileChannel& file) {
  Steps s(console);
  s.Color(palette::kLightGrey, palette::kBlack);
  s.Put(4, 36, "  Creating File   ");
  s.Put(5, 36, "   QUORVALE.NA    ");
  s.Put(6, 36, "     [PAUSE]      ");
  s.WaitForKey();  // Esc too goes on: the file cannot be cancelled here
  s.Add([&file] { file.Open(kEchoListFileName); });
  for (std::string& line : FileEchoListLines()) s.Add([&file, line = std::move(line)] { file.PutLine(line); });
  s.Add([&file] { file.Close(); });
  DrawPullDownItems(s, MenuState::OutputItem);
  trap.Run(s);
}

}  // namespace quorvale
