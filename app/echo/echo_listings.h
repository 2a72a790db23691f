// The echo area table on paper and in the file QUORVALE.NA, both in its listing form.
#pragma once
#include <string>
#include <vector>

#include "app/error_trap.h"
#include "channels/file_channel.h"
#include "channels/listing_channel.h"
#include "console/console.h"

namespace quorvale {

inline constexpr std::string_view kEchoListFileName = "QUORVALE.NA";

// The 48 printed lines and the 43 lines of QUORVALE.NA, without line ends.
std::vector<std::string> PrintedEchoListLines();
std::vector<std::string> FileEchoListLines();

// Sends the printed listing, one step per line: a line the printer fails on is not sent
// again. A last step tells the printer that the listing is complete. The caller restarts the
// screens afterwards.
void PrintEchoList(Console& console, ErrorTrap& trap, ListingChannel& printer);

// Shows the notice over the Echos pull-down, waits for a key, writes QUORVALE.NA and
// redraws the pull-down's items on " Output to File   ".
void WriteEchoListFile(Console& console, ErrorTrap& trap, FileChannel& file);

}  // namespace quorvale
