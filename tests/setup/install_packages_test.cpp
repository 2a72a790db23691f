// setup/install-packages as a function of what the machine has: which packages are installed,
// whether it runs as root, whether sudo and apt-get are there. The machine's own packages are
// never touched: dpkg-query, apt-cache, apt-get, sudo and id are stand-ins on a PATH that holds
// nothing else, and the stand-ins for apt-get and sudo only write down how they were called.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;
using testing::ReadFileBytes;
using testing::RunCommand;

struct Machine {
  bool root = true;
  bool sudo = true;
  bool aptGet = true;
  std::vector<std::string> absent;        // not installed
  bool kernelKnown = true;                // apt's lists know the kernel package
  std::vector<std::string> removed;       // removed with their configuration kept (status rc)
  std::vector<std::string> unknownToApt;  // packages apt's lists have no record of
  bool sudoRefuses = false;               // sudo wants a password, or does not let the user at all

  Machine& User() { return root = false, *this; }
  Machine& NoSudo() { return sudo = false, *this; }
  Machine& NoAptGet() { return aptGet = false, *this; }
  Machine& Without(std::vector<std::string> names) { return absent = std::move(names), *this; }
  Machine& KernelUnknown() { return kernelKnown = false, *this; }
  Machine& Removed(std::vector<std::string> names) { return removed = std::move(names), *this; }
  Machine& UnknownToApt(std::vector<std::string> names) { return unknownToApt = std::move(names), *this; }
  Machine& SudoRefuses() { return sudoRefuses = true, *this; }
};

struct Outcome {
  int status = -1;
  std::string output;
  std::string calls;  // what apt-get and sudo were asked, one line a call
};

void WriteTool(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/bash\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

Outcome Install(const std::string& job, const Machine& machine) {
  testing::ScratchDir dir("quorvale-install");
  const fs::path bin = dir.path() / "bin", calls = dir.path() / "calls", absent = dir.path() / "absent";
  const fs::path removed = dir.path() / "removed", unknown = dir.path() / "unknown";
  fs::create_directories(bin);
  for (const auto& [path, names] : {std::pair{absent, &machine.absent}, std::pair{removed, &machine.removed},
                                    std::pair{unknown, &machine.unknownToApt}}) {
    std::ofstream out(path);
    for (const std::string& name : *names) out << name << "\n";
  }
  std::ofstream(calls) << "";
  const std::string log = " >>" + Quoted(calls) + "\n";
  WriteTool(bin / "id", machine.root ? "echo 0\n" : "echo 1000\n");
  // dpkg-query -W -f=FORMAT NAME...: every name but the absent ones is installed; clang is 14.
  WriteTool(bin / "dpkg-query",
            "shift; format=$1; shift; rc=0\n"
            "for p; do\n"
            "  if /bin/grep -qxF -- \"$p\" " +
                Quoted(absent) +
                "; then echo \"dpkg-query: no packages found matching $p\" >&2; rc=1; continue; fi\n"
                "  status=ii; /bin/grep -qxF -- \"$p\" " +
                Quoted(removed) +
                " && status=rc\n"
                "  case $format in *Depends*) echo 'clang-14 (>= 1:14.0.6)' ;; *) echo \"$status  $p\" ;; esac\n"
                "done\n"
                "exit $rc\n");
  WriteTool(bin / "apt-cache", std::string("case $1 in\n") +
                                   "  depends) echo \"$2\"; echo '  Depends: clang-14' ;;\n"
                                   "  show) /bin/grep -qxF -- \"$2\" " +
                                   Quoted(unknown) +
                                   " && exit 100\n"
                                   "    case $2 in linux-image-*) " +
                                   (machine.kernelKnown ? "true" : "false") +
                                   " ;; esac ;;\n"
                                   "esac\n");
  if (machine.aptGet) WriteTool(bin / "apt-get", "echo \"apt-get $*\"" + log);
  if (machine.sudo)
    // sudo -n: whether it would run a command without asking for a password; not logged.
    WriteTool(bin / "sudo",
              std::string("if [ \"$1\" = -n ]; then ") +
                  (machine.sudoRefuses ? "echo 'sudo: a password is required' >&2; exit 1" : "shift; \"$@\"; exit") +
                  "; fi\n"
                  "echo sudo" +
                  log +
                  "while [[ $1 == *=* ]]; do export \"$1\"; shift; done\n"
                  "[ \"$DEBIAN_FRONTEND\" = noninteractive ] || echo 'sudo: DEBIAN_FRONTEND lost'" +
                  log + "exec \"$@\"\n");

  const testing::CommandResult ran =
      RunCommand("PATH=" + Quoted(bin) + " /bin/bash " +
                 Quoted(fs::path(QUORVALE_SOURCE_DIR) / "setup" / "install-packages") + " " + job);
  return Outcome{ran.status, ran.output, ReadFileBytes(calls)};
}

// Run for both jobs and both kinds of user, because an empty log must also show that a user is not
// sent through sudo for nothing.
TEST(InstallPackages, NothingMissingMeansNoAptAndNoSudo) {
  for (const bool root : {true, false}) {
    for (const std::string job : {"build", "test"}) {
      const Outcome o = Install(job, root ? Machine() : Machine().User());
      EXPECT_EQ(o.status, 0) << job << o.output;
      EXPECT_EQ(o.output, "") << job;
      EXPECT_EQ(o.calls, "") << job << (root ? " as root" : " as a user");
    }
  }
  // A test-only package missing is no matter for building.
  const Outcome o = Install("build", Machine().Without({"tmux", "libegl1"}));
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(o.calls, "");
}

// The log is compared whole, so the order of the calls, their options and the order of the
// packages all count.
TEST(InstallPackages, InstallsOnlyWhatIsMissing) {
  struct Case {
    const char* what;
    std::string job;
    Machine machine;
    std::string calls;
  };
  // Packages come in the script's order, not that of Without: {"g++", "cmake"} is expected as
  // "cmake g++". A user's run has a sudo line before each apt-get line, and the last case expects
  // an update with no install after it.
  const std::vector<Case> cases = {
      {"root, build", "build", Machine().Without({"g++", "cmake"}),
       "apt-get update -q\napt-get install -y -q --no-install-recommends cmake g++\n"},
      {"root, test: the GL context and the clang runtime of the installed clang", "test",
       Machine().Without({"libegl1", "libclang-rt-14-dev", "libgtest-dev"}),
       "apt-get update -q\napt-get install -y -q --no-install-recommends libgtest-dev libclang-rt-14-dev libegl1\n"},
      {"root, test, clang not yet there: its runtime follows the clang apt offers", "test",
       Machine().Without({"clang", "libclang-rt-14-dev"}),
       "apt-get update -q\napt-get install -y -q --no-install-recommends clang libclang-rt-14-dev\n"},
      {"a user with sudo", "build", Machine().User().Without({"make"}),
       "sudo\napt-get update -q\nsudo\napt-get install -y -q --no-install-recommends make\n"},
      {"everything there, but apt's lists do not know the console test's kernel", "test", Machine().KernelUnknown(),
       "apt-get update -q\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = Install(c.job, c.machine);
    EXPECT_EQ(o.status, 0) << c.what << "\n" << o.output;
    EXPECT_EQ(o.calls, c.calls) << c.what;
  }
}

// What dpkg and apt say about a package, as they say it: a package removed with its
// configuration kept is listed with the status rc, and is not there; a clang runtime package
// that apt has no record of (a release that keeps the runtime in clang's own packages) is not
// asked for.
TEST(InstallPackages, ARemovedPackageIsMissingAndAnUnknownClangRuntimeIsNotAskedFor) {
  const Outcome removed = Install("build", Machine().Removed({"cmake"}));
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_EQ(removed.calls, "apt-get update -q\napt-get install -y -q --no-install-recommends cmake\n");

  const Outcome unknown =
      Install("test", Machine().Without({"libclang-rt-14-dev", "tmux"}).UnknownToApt({"libclang-rt-14-dev"}));
  EXPECT_EQ(unknown.status, 0) << unknown.output;
  EXPECT_EQ(unknown.calls, "apt-get update -q\napt-get install -y -q --no-install-recommends tmux\n");

  const Outcome onlyThat =
      Install("test", Machine().Without({"libclang-rt-14-dev"}).UnknownToApt({"libclang-rt-14-dev"}));
  EXPECT_EQ(onlyThat.status, 0) << onlyThat.output;
  EXPECT_EQ(onlyThat.calls, "apt-get update -q\n") << "nothing to install";
}

TEST(InstallPackages, SaysFirstInOneLineWhatAndWhy) {
  // The stand-in apt-get says nothing, so this is all the script said.
  const Outcome user = Install("build", Machine().User().Without({"cmake", "libcups2-dev"}));
  ASSERT_EQ(user.status, 0) << user.output;
  EXPECT_EQ(user.output, "Installing with sudo, to build and run Quorvale: cmake libcups2-dev\n");
  const Outcome root = Install("test", Machine().Without({"libegl1"}));
  ASSERT_EQ(root.status, 0) << root.output;
  EXPECT_EQ(root.output, "Installing, to build Quorvale and run every test: libegl1\n");
}

// Root without apt-get still has sudo here, so the second case shows that sudo alone does not
// help. The empty log means that not even an update was tried.
TEST(InstallPackages, WithoutAWayToInstallItStopsWithTheListAndWhatEachIsFor) {
  struct Case {
    const char* what;
    Machine machine;
  };
  const std::vector<Case> cases = {
      {"a user without sudo", Machine().User().NoSudo().Without({"cmake", "libgtest-dev"})},
      {"root without apt-get", Machine().NoAptGet().Without({"cmake", "libgtest-dev"})},
  };
  for (const Case& c : cases) {
    const Outcome o = Install("test", c.machine);
    EXPECT_EQ(o.status, 1) << c.what;
    EXPECT_EQ(o.calls, "") << c.what;
    EXPECT_NE(o.output.find("Quorvale needs these packages to build Quorvale and run every test"), std::string::npos)
        << c.what << "\n"
        << o.output;
    EXPECT_NE(o.output.find("  cmake                    the build system\n"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("  libgtest-dev             the unit and scenario tests"), std::string::npos) << o.output;
    // tmux is installed on both machines, so it must stay out of the list.
    EXPECT_EQ(o.output.find("tmux"), std::string::npos) << "only what is missing is listed\n" << o.output;
  }
}

TEST(InstallPackages, ASudoThatWantsAPasswordIsNotAskedAndTheListWithWhatEachIsForShows) {
  const Outcome o = Install("test", Machine().User().SudoRefuses().Without({"cmake", "libgtest-dev"}));
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_EQ(o.calls, "") << "sudo was asked to install without a password it may ask for";
  EXPECT_EQ(
      o.output,
      "Quorvale needs these packages to build Quorvale and run every test; install them as root (apt-get install "
      "--no-install-recommends, or your system's own way), then run this again:\n"
      "  cmake                    the build system\n"
      "  libgtest-dev             the unit and scenario tests (GoogleTest, as CMake finds it)\n"
      "(sudo would not run apt-get without a password: if it lets you with yours, sudo setup/install-packages test "
      "does it)\n");
  // With nothing missing it has no need of sudo at all.
  const Outcome none = Install("build", Machine().User().SudoRefuses());
  EXPECT_EQ(none.status, 0) << none.output;
  EXPECT_EQ(none.output, "");
}

// The check the make targets make first: one line naming what is missing and what installs it.
TEST(InstallPackages, CheckNamesTheMissingPackagesInOneLineAndInstallsNothing) {
  struct Case {
    const char* what;
    std::string arguments;
    Machine machine;
    int status;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"all there", "check 'make test' cmake libgtest-dev", Machine().User(), 0, ""},
      {"a test package missing", "check 'make test' cmake g++ libgtest-dev libgmock-dev",
       Machine().User().Without({"g++", "libgmock-dev"}), 1,
       "make test needs packages that are not installed: g++ libgmock-dev; ./test-everything installs them (or "
       "setup/install-packages test)\n"},
      {"only building's missing", "check 'make run' cmake make g++", Machine().Without({"cmake"}), 1,
       "make run needs packages that are not installed: cmake; ./build-and-run installs them (or "
       "setup/install-packages build)\n"},
      {"the clang runtime of the installed clang", "check 'make fuzz' clang 'libclang-rt-@CLANG@-dev'",
       Machine().Without({"libclang-rt-14-dev"}), 1,
       "make fuzz needs packages that are not installed: libclang-rt-14-dev; ./test-everything installs them (or "
       "setup/install-packages test)\n"},
      {"a name the list lacks", "check 'make run' cmake no-such-package", Machine(), 2,
       "setup/install-packages: no-such-package is not in setup/packages\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = Install(c.arguments, c.machine);
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.output;
    EXPECT_EQ(o.output, c.output) << c.what;
    EXPECT_EQ(o.calls, "") << c.what;
  }
}

// A package is missing on purpose: the empty log then shows that the job is refused before
// anything is installed. Status 2 sets this apart from the 1 of a machine that cannot install.
TEST(InstallPackages, AnUnknownJobIsRefused) {
  const Outcome o = Install("everything", Machine().Without({"cmake"}));
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.calls, "");
  EXPECT_NE(o.output.find("usage: setup/install-packages build|test"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace quorvale
