// The applicant's twelve answers, with the labels the form and the application file give them.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace quorvale {

struct ApplicantRecord {
  std::string firstName, lastName, street, city, state, bbsName, bbsPhone, voicePhone, modemSpeed, mailer, alias,
      bbsSoftware;
};

struct ApplicantField {
  std::string ApplicantRecord::*member;
  std::string_view formLabel;
  std::string_view fileLabel;  // always 16 characters
};

// The fields in the order the form asks them and the file lists them. The form's rows, its
// frame and its closing question follow from how many there are.
inline constexpr auto kApplicantFields = std::to_array<ApplicantField>({
    {&ApplicantRecord::firstName, "FIRST name: ", "First Name:     "},
    {&ApplicantRecord::lastName, "LAST name: ", "Last Name :     "},
    {&ApplicantRecord::street, "Your STREET address: ", "Street Address: "},
    {&ApplicantRecord::city, "Your CITY: ", "City:           "},
    {&ApplicantRecord::state, "Your STATE: ", "State:          "},
    {&ApplicantRecord::bbsName, "Name of your BBS: ", "BBS Name:       "},
    {&ApplicantRecord::bbsPhone, "Your BBS phone number: ", "BBS Number:     "},
    {&ApplicantRecord::voicePhone, "Your VOICE phone number: ", "Voice Number:   "},
    {&ApplicantRecord::modemSpeed, "Your MODEM speed: ", "Modem Speed:    "},
    {&ApplicantRecord::mailer, "What MAILER you use: ", "Mailer:         "},
    {&ApplicantRecord::alias, "What ALIAS you use: ", "Alias:          "},
    {&ApplicantRecord::bbsSoftware, "Your BBS SOFTWARE: ", "BBS Software:   "},
});

}  // namespace quorvale
