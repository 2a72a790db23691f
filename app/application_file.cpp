#include "app/application_file.h"

#include "app/contact_settings.h"
#include "app/steps.h"
#include "channels/file_name.h"
#include "console/palette.h"
#include "console/run_end.h"

namespace quorvale {

std::string ApplicationFileName(const ApplicantRecord& record) { return record.lastName.substr(0, 8) + ".APP"; }

void WriteApplication(Console& console, ErrorTrap& trap, FileChannel& file, const ApplicantRecord& r) {
  const std::string name = ApplicationFileName(r);
  Steps s(console);
  s.Add([&] {
    // The last name comes from the keyboard: a directory separator in it would put the
    // application somewhere other than the current directory.
    if (NamesAnotherDirectory(name)) Raise(code::kBadFileName);
    file.Open(name);
  });
  s.Add([&] {
    file.PutText("Quorvale Application for ");
    file.PutText(r.firstName);
    file.PutText(" ");
    file.PutLine(r.lastName);
  });
  s.Add([&] { file.PutLine("Please send this application to Ilsabet Morrowan at"); });
  s.Add([&] {
    file.PutText("         FidoNET number ");
    file.PutLine(CoordinatorAddress);
  });
  s.Add([&] {
    file.PutText("Or upload it to the BBS at ");
    file.PutLine(CoordinatorBbsPhone);
  });
  s.Add([&] { file.PutLine(" "); });
  s.Add([&] { file.PutLine(std::string(55, '_')); });
  s.Add([&] { file.PutLine(" "); });
  for (const ApplicantField& field : kApplicantFields)
    s.Add([&file, &r, &field] {
      file.PutText(field.fileLabel);
      file.PutLine(r.*field.member);
    });
  s.Add([&] { file.Close(); });
  trap.Run(s);
}

void ShowFarewell(Console& c, ErrorTrap& trap, const ApplicantRecord& record) {
  std::string name;
  Steps s(c);
  s.Add([&] { name = ApplicationFileName(record); });
  // Cleared in the colour the menu's last move left (7 on 0).
  s.Clear();
  s.Color(palette::kYellow, palette::kBlack);
  s.Line(" ");
  s.Put(10, 18, "        Thank you for joining Quorvale");
  s.Put(11, 18, "         I am sure you will enjoy it!");
  s.Color(palette::kCyan, palette::kBlack);
  s.Add([&] {
    c.Locate(13, 18);
    c.PutText("   Don't forget to send the ");
    c.PutText(name);
    c.PutLine(" file");
  });
  s.Put(14, 18, " that was just created in this directory back to");
  s.Add([&] {
    c.Locate(15, 18);
    c.PutText(std::string(14, ' '));
    c.PutText(CoordinatorAddress);
    c.PutLine(".");
  });
  s.Color(palette::kLightGrey, palette::kBlack);
  s.Put(17, 18, "         Programmed by Corin Vastelle");
  trap.Run(s);
  throw EndOfRun::Finished();
}

}  // namespace quorvale
