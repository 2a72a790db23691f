#include "app/application_file.h"

#include "app/contact_settings.h"
#include "channels/file_name.h"

namespace quorvale {

std::string ApplicationFileName(const ApplicantRecord& record) { return record.lastName.substr(0, 8) + ".APP"; }

void WriteApplication(ErrorTrap& trap, FileChannel& file, const ApplicantRecord& r) {
  const std::string name = ApplicationFileName(r);
  std::vector<Step> steps = {
      [&] {
        // The last name comes from the keyboard: a directory separator in it would put the
        // application somewhere other than the current directory.
        if (NamesAnotherDirectory(name)) Raise(code::kBadFileName);
        file.Open(name);
      },
      [&] {
        file.PutText("Quorvale Application for ");
        file.PutText(r.firstName);
        file.PutText(" ");
        file.PutLine(r.lastName);
      },
      [&] { file.PutLine("Please send this application to Ilsabet Morrowan at"); },
      [&] {
        file.PutText("         FidoNET number ");
        file.PutLine(CoordinatorAddress);
      },
      [&] {
        file.PutText("Or upload it to the BBS at ");
        file.PutLine(CoordinatorBbsPhone);
      },
      [&] { file.PutLine(" "); },
      [&] { file.PutLine(std::string(55, '_')); },
      [&] { file.PutLine(" "); },
  };
  for (const ApplicantField& field : kApplicantFields)
    steps.push_back([&file, &r, &field] {
      file.PutText(field.fileLabel);
      file.PutLine(r.*field.member);
    });
  steps.push_back([&] { file.Close(); });
  trap.Run(steps);
}

void ShowFarewell(Console& c, ErrorTrap& trap, const ApplicantRecord& record) {
  std::string name;
  trap.Run({
      [&] { name = ApplicationFileName(record); },
      [&] { c.ClearScreen(); },
      [&] { c.SetColor(14, 0); },
      [&] { c.PutLine(" "); },
      [&] {
        c.Locate(10, 18);
        c.PutLine("        Thank you for joining Quorvale");
      },
      [&] {
        c.Locate(11, 18);
        c.PutLine("         I am sure you will enjoy it!");
      },
      [&] { c.SetColor(3, 0); },
      [&] {
        c.Locate(13, 18);
        c.PutText("   Don't forget to send the ");
        c.PutText(name);
        c.PutLine(" file");
      },
      [&] {
        c.Locate(14, 18);
        c.PutLine(" that was just created in this directory back to");
      },
      [&] {
        c.Locate(15, 18);
        c.PutText(std::string(14, ' '));
        c.PutText(CoordinatorAddress);
        c.PutLine(".");
      },
      [&] { c.SetColor(7, 0); },
      [&] {
        c.Locate(17, 18);
        c.PutLine("         Programmed by Corin Vastelle");
      },
  });
  c.EndRun(false);
}

}  // namespace quorvale
