/*
 * Checks the application file that a confirmed form writes, mostly with real files in a temporary
 * working directory, and then the farewell that names this file. The scripts are queued before Run
 * as a whole, and the checks read both the directory and the final screen. Together they pin down
 * the file's bytes, how its name comes from the last name, what replaces an existing file, and how
 * a failed write ends the run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>

#include "channels/posix/posix_file_system.h"
#include "support/program_harness.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace quorvale::testing {
namespace {

// Just the two names vary, so differences between the files come from them.
std::array<std::string, 12> Answers(const std::string& first, const std::string& last) {
  return {first,        last,         "12 Elm Street", "Springfield", "OR",    "Night Owl",
          "1-555-0100", "1-555-0101", "14400",         "FrontRow",    "Annie", "Wildcat"};
}

// A run in a fresh working directory with real files: the form answered, then "y".
struct Applied {
  // The constructor performs the whole run, so a test can check results at once; the keys in
  // "after" follow the confirming "y".
  Applied(const std::string& first, const std::string& last, std::initializer_list<Keystroke> after = {}) : h(&fs) {
    h.Keys({Enter()});
    for (const std::string& a : Answers(first, last)) h.Line(a);
    h.Type("y").Keys(after);
    h.Run();
  }
  std::string File(const std::string& name) const { return ReadFileBytes(dir.path() / name); }
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
  }
  // Members are built in this order and destroyed in reverse: the harness is given the address of
  // fs, so fs must come before it.
  ScopedWorkDir dir;
  PosixFileSystem fs;
  ProgramHarness h;
};

TEST(ApplicationFile, WrittenByteForByteAndTheStartScreenReturns) {
  Applied a("", "Smith");  // an empty first name keeps the blank between the names
  EXPECT_EQ(a.File("SMITH.APP"), ReadFileBytes(FixturePath("application_smith.expected")));
  EXPECT_EQ(a.h.program().menu().state(), MenuState::BeginItem);
  EXPECT_EQ(a.h.exitStatus(), 0);
  ProgramHarness start;
  start.Run();
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(a.h.screen().RowText(r), start.screen().RowText(r)) << "row " << r;
}

TEST(ApplicationFile, NameIsTheFirstEightCharactersFoldedOnDisk) {
  struct Case {
    std::string last, file;
  };
  // Pairs of eight and nine characters around the cut: "Abernath" and "Abernathy" give the same
  // name. The blank in "van Dyke" counts as one of the eight and stays.
  for (const Case& c : {Case{"Abernath", "ABERNATH.APP"}, Case{"Abernathy", "ABERNATH.APP"},
                        Case{"van Dyke", "VAN DYKE.APP"}, Case{"van Dyken", "VAN DYKE.APP"}}) {
    Applied a("Ann", c.last);
    // ASSERT ends the test here, so a missing file is not read below.
    ASSERT_TRUE(std::filesystem::exists(a.dir.path() / c.file)) << c.last;
    const std::string bytes = a.File(c.file);
    // The shortening and folding affect the file name alone; inside, the last name stands in full
    // as typed.
    EXPECT_EQ(bytes.substr(0, bytes.find('\r')), "Quorvale Application for Ann " + c.last);
    EXPECT_NE(bytes.find("Last Name :     " + c.last + "\r\n"), std::string::npos);
    EXPECT_EQ(a.FileCount(), 1u);
  }
}

TEST(ApplicationFile, WritingTheSameApplicantTwiceReplacesTheFile) {
  ScopedWorkDir dir;
  PosixFileSystem fs;
  ProgramHarness h(&fs);
  // Queues two complete passes for a single run; the second Enter works because writing the file
  // returns to the start screen.
  for (const char* street : {"A much longer street address than the second one", "Short"}) {
    h.Keys({Enter()});
    std::array<std::string, 12> answers = Answers("Ann", "Smith");
    answers[2] = street;
    for (const std::string& a : answers) h.Line(a);
    h.Type("y");
  }
  h.Run();
  const std::string bytes = ReadFileBytes(dir.path() / "SMITH.APP");
  // The next label must follow directly, so nothing of the longer first address may remain, nor
  // may a tail at the end of the file.
  EXPECT_NE(bytes.find("Street Address: Short\r\nCity:"), std::string::npos);
  EXPECT_EQ(bytes.find("longer"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(ApplicationFile, RefusedNamesReportTheCodeAndEndWithStatusOne) {
  struct Case {
    std::string last;
    int code;
  };
  for (const Case& c :
       {Case{"St.John", 64}, Case{"a*b", 64}, Case{"../evil", 64}, Case{"/tmp/x", 64}, Case{"dir\\x", 64}}) {
    // Left and Enter are the keys with which the farewell test leaves the start screen, so they
    // would act if the run went on after the refusal.
    Applied a("Ann", c.last, {Left(), Enter()});
    const Screen& s = a.h.screen();
    EXPECT_EQ(a.h.exitStatus(), 1) << c.last;
    // The report stands where the cursor was: row 21, after the closing question.
    const std::string report = "Unexpected error code  " + std::to_string(c.code) + " at  0 ";
    // The row is left open. The double blanks in the report come from the number form, which puts
    // a sign position before 64 and 0.
    bool found = false;
    for (int r = 1; r <= kRows; ++r) found = found || s.RowText(r).substr(0, report.size()) == report;
    EXPECT_TRUE(found) << c.last;
    EXPECT_EQ(a.FileCount(), 0u) << c.last;
    EXPECT_EQ(s.RowText(10).find("Thank you"), std::string::npos);  // no farewell
  }
}

TEST(ApplicationFile, ExistingUnwritableFileGives75AndStaysUnchanged) {
  ScopedWorkDir dir;
  // A directory cannot be opened for writing even by a privileged user, whom file permissions
  // might not stop.
  std::filesystem::create_directory(dir.path() / "SMITH.APP");  // a directory of that name
  PosixFileSystem fs;
  ProgramHarness h(&fs);
  h.Keys({Enter()});
  for (const std::string& a : Answers("Ann", "Smith")) h.Line(a);
  h.Type("y");
  h.Run();
  EXPECT_EQ(h.exitStatus(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "SMITH.APP"));
  bool found = false;
  // rfind from position 0 matches at the start of the row or not at all.
  for (int r = 1; r <= kRows; ++r)
    found = found || h.screen().RowText(r).rfind("Unexpected error code  75 at  0 ", 0) == 0;
  EXPECT_TRUE(found);
}

TEST(Farewell, NamesTheFileOfTheLastNameHeldNow) {
  ProgramHarness never;
  never.Keys({Down(), Enter()});
  EXPECT_EQ(never.Run(), 0);
  ExpectScreenMatchesFixture(never.screen(), "farewell_never_applied.txt");
  // The terminal is given back exactly once in a run that ends normally.
  EXPECT_EQ(never.terminal.restores(), 1);

  ProgramHarness left;
  left.Keys({Enter()});
  for (const std::string& a : Answers("Ann", "Smithsonian")) left.Line(a);
  // Esc drops the form without writing, yet the last name is kept, so the farewell names a file
  // that does not exist.
  left.Keys({Esc(), Left(), Enter()});
  EXPECT_EQ(left.Run(), 0);
  // "Smithsonian" is cut to eight characters but keeps its case here, unlike the name on disk.
  // Offset 17 is column 18.
  EXPECT_EQ(left.screen().RowText(13).substr(17, 49), "   Don't forget to send the Smithson.APP file    ");
  EXPECT_TRUE(left.memory.files.empty());
}

}  // namespace
}  // namespace quorvale::testing
