#include "app/application_file.h"

#include "app/contact_settings.h"
#include "app/steps.h"
#include "channels/file_name.h"
#include "console/palette.h"
#include "console/run_end.h"

namespace quorvale {

// A last name of Featherstone gives Feathers.APP; one of eight characters or fewer is used whole.
std::string ApplicationFileName(const ApplicantRecord& record) { return record.lastName.substr(0, 8) + ".APP"; }

void WriteApplication(Console& console, ErrorTrap& trap, FileChannel& file, const ApplicantRecord& r) {
  Steps s(console);
  const std::string& name = s.Shared(ApplicationFileName(r));
  s.Add([&file, &name] {
    // The last name comes from the keyboard: a directory separator in it would put the
    // application somewhere other than the current directory.
    if (NamesAnotherDirectory(name)) Raise(code::kBadFileName);
    file.Open(name);
  });
  s.Add([&file, &r] {
    file.PutText("Quorvale Application for ");
    file.PutText(r.firstName);
    file.PutText(" ");
    file.PutLine(r.lastName);
  });
  s.Add([&file] { file.PutLine("Please send this application to Ilsabet Morrowan at"); });
  s.Add([&file] {
    file.PutText("         FidoNET number ");
    file.PutLine(CoordinatorAddress);
  });
  s.Add([&file] {
    file.PutText("Or upload it to the BBS at ");
    file.PutLine(CoordinatorBbsPhone);
  });
  s.Add([&file] { file.PutLine(" "); });
  s.Add([&file] { file.PutLine(std::string(55, '_')); });
  s.Add([&file] { file.PutLine(" "); });
  for (const ApplicantField& field : kApplicantFields)
    s.Add([&file, &r, &field] {
      file.PutText(field.fileLabel);
      file.PutLine(r.*field.member);
    });
  s.Add([&file] { file.Close(); });
  trap.Run(s);
}

void ShowFarewell(Console& c, ErrorTrap& trap, const ApplicantRecord& record) {
  Steps s(c);
  // The file's name, worked out in a step of its own; empty if that failed.
  std::string& name = s.Shared(std::string());
  s.Add([&name, &record] { name = ApplicationFileName(record); });
  // Cleared in the colour the menu's last move left (7 on 0).
  s.Clear();
  s.Color(palette::kYellow, palette::kBlack);
  s.Line(" ");
  s.Put(10, 18, "        Thank you for joining Quorvale");
  s.Put(11, 18, "         I am sure you will enjoy it!");
  s.Color(palette::kCyan, palette::kBlack);
  s.Add([&c, &name] {
    c.Locate(13, 18);
    c.PutText("   Don't forget to send the ");
    c.PutText(name);
    c.PutLine(" file");
  });
  s.Put(14, 18, " that was just created in this directory back to");
  s.Add([&c] {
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
