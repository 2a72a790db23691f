// The application file written from the applicant record, and the farewell that names it.
#pragma once
#include <string>

#include "app/applicant_record.h"
#include "app/error_trap.h"
#include "channels/file_channel.h"
#include "console/console.h"

namespace quorvale {

// At most the first 8 characters of the last name, as typed, then ".APP".
std::string ApplicationFileName(const ApplicantRecord& record);

// Writes the 19 lines of the application through the file channel.
void WriteApplication(Console& console, ErrorTrap& trap, FileChannel& file, const ApplicantRecord& record);

// The farewell screen, then the program's own end.
[[noreturn]] void ShowFarewell(Console& console, ErrorTrap& trap, const ApplicantRecord& record);

}  // namespace quorvale
