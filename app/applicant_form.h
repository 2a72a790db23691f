// The applicant form: twelve questions in a frame, then "does this look correct?".
#pragma once
#include "app/applicant_record.h"
#include "app/error_trap.h"
#include "console/console.h"

namespace quorvale {

enum class FormOutcome {
  Confirmed,  // "y" with a last name: the application is to be written
  Left,       // Esc: back to the menus, answers kept
};

// Asks until the operator confirms or leaves; "n" and a missing last name ask again.
FormOutcome RunApplicantForm(Console& console, ErrorTrap& trap, ApplicantRecord& record);

}  // namespace quorvale
