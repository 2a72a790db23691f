// The Debian package that CPack makes of this build: what it holds, what it depends on and
// lintian's verdict; and, where dpkg is, the package installed into a private root by whoever
// runs the tests, the installed program taken along a typical run in a real terminal, and the
// package removed without a trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"
#include "terminal/terminal_test_support.h"
#include "terminal/typical_run.h"

namespace quorvale::testing {
namespace {

namespace fs = std::filesystem;

// A shell command line, its standard error joined to its output.
CommandOutput Shell(const std::string& line) { return RunArgv({"sh", "-c", line + " 2>&1"}); }

// The first of the tools that is not installed, or "" when all are.
std::string MissingTool(std::initializer_list<std::string> tools) {
  for (const std::string& tool : tools)
    if (Shell("command -v " + ShellQuoted(tool) + " >/dev/null").status != 0) return tool;
  return "";
}

// What building the package needs beyond CMake: dpkg-shlibdeps (dpkg-dev) to work out the
// dependencies, file to find the binaries it reads, dpkg-deb to look inside the result.
const std::initializer_list<std::string> kPackagingTools = {"dpkg-deb", "dpkg-shlibdeps", "file"};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The package, built by CPack from this build's configuration into a directory of its own,
// which is removed afterwards.
class BuiltPackage {
 public:
  BuiltPackage() {
    std::string pattern = (fs::temp_directory_path() / "quorvale-package-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    const CommandOutput cpack = Shell(ShellQuoted(QUORVALE_CPACK) + " -G DEB --config " +
                                      ShellQuoted(QUORVALE_CPACK_CONFIG) + " -B " + ShellQuoted(dir_.string()));
    log_ = cpack.out;
    if (cpack.status != 0) return;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().extension() == ".deb") deb_ = entry.path();
  }
  ~BuiltPackage() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  BuiltPackage(const BuiltPackage&) = delete;
  BuiltPackage& operator=(const BuiltPackage&) = delete;

  // Empty when no package was made; log() tells why.
  const fs::path& deb() const { return deb_; }
  const std::string& log() const { return log_; }

  std::string Field(const std::string& name) const {
    std::string value = Shell("dpkg-deb -f " + ShellQuoted(deb_.string()) + " " + name).out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // The paths the package puts on the system, "/usr/bin/quorvale" and so on; directories
  // end in "/".
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (std::string entry : Lines(Shell("dpkg-deb --fsys-tarfile " + ShellQuoted(deb_.string()) + " | tar -t").out)) {
      if (entry.rfind("./", 0) == 0) entry.erase(0, 1);
      if (entry != "/") paths.push_back(entry);
    }
    return paths;
  }
  // One file of the package, as it would be installed.
  std::string FileBytes(const std::string& path) const {
    return Shell("dpkg-deb --fsys-tarfile " + ShellQuoted(deb_.string()) + " | tar -xO " + ShellQuoted("." + path)).out;
  }

 private:
  fs::path dir_;
  fs::path deb_;
  std::string log_;
};

// The packages a Depends field names: "libc6 (>= 2.35), libfoo1 | libbar1" -> libc6, libfoo1,
// libbar1.
std::set<std::string> Dependencies(const std::string& field) {
  std::set<std::string> names;
  std::istringstream alternatives(field);
  for (std::string item; std::getline(alternatives, item, ',');) {
    std::istringstream choices(item);
    for (std::string choice; std::getline(choices, choice, '|');) {
      std::istringstream words(choice);
      std::string name;
      if (words >> name) names.insert(name);
    }
  }
  return names;
}

// The packages that ship a shared library of the given name ("libc.so.6" -> "libc6").
std::set<std::string> PackagesShipping(const std::string& library) {
  std::set<std::string> packages;
  for (const std::string& line : Lines(Shell("dpkg -S " + ShellQuoted("*/" + library)).out)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6", several packages joined by ", "
    std::istringstream names(line.substr(0, line.find(": ")));
    for (std::string name; std::getline(names, name, ',');) {
      name.erase(0, name.find_first_not_of(' '));
      packages.insert(name.substr(0, name.find(':')));
    }
  }
  return packages;
}

TEST(Package, HoldsTheProgramItsManualPageAndCopyrightAndLintianFindsNoError) {
  std::string missing = MissingTool(kPackagingTools);
  if (missing.empty()) missing = MissingTool({"lintian", "readelf"});
  if (!missing.empty()) GTEST_SKIP() << "skipped: Debian package, " << missing << " not installed";

  BuiltPackage package;
  ASSERT_FALSE(package.deb().empty()) << "cpack made no package:\n" << package.log();
  EXPECT_EQ(package.deb().filename().string().rfind("quorvale_", 0), 0u) << package.deb();

  std::set<std::string> files;
  for (const std::string& path : package.Paths())
    if (path.back() != '/') files.insert(path);
  EXPECT_EQ(files, (std::set<std::string>{"/usr/bin/quorvale", "/usr/share/doc/quorvale/changelog.gz",
                                          "/usr/share/doc/quorvale/copyright", "/usr/share/man/man1/quorvale.1.gz"}));
  // Compressed as Debian has manual pages, and the page as it is in the tree.
  const std::string page = Shell("dpkg-deb --fsys-tarfile " + ShellQuoted(package.deb().string()) +
                                 " | tar -xO ./usr/share/man/man1/quorvale.1.gz | gzip -dc")
                               .out;
  EXPECT_EQ(page, ReadFileBytes(fs::path(QUORVALE_SOURCE_DIR) / "docs" / "quorvale.1"));
  EXPECT_EQ(package.FileBytes("/usr/share/doc/quorvale/copyright"),
            ReadFileBytes(fs::path(QUORVALE_SOURCE_DIR) / "docs" / "copyright"));

  EXPECT_EQ(package.Field("Package"), "quorvale");
  EXPECT_NE(package.Field("Description").find("Quorvale echomail network"), std::string::npos);
  // The dependencies are those of the binary: each shared library it needs, or opens itself,
  // is shipped by a package that Depends names.
  const std::set<std::string> depends = Dependencies(package.Field("Depends"));
  const std::vector<std::string> needed =
      Lines(Shell("readelf -d " + ShellQuoted(QUORVALE_BINARY) + " | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]/\\1/p'").out);
  ASSERT_FALSE(needed.empty()) << "the program links no shared library at all";
  std::vector<std::string> used = needed;
  if (!std::string_view(QUORVALE_OPENED_LIBRARY).empty()) used.emplace_back(QUORVALE_OPENED_LIBRARY);
  for (const std::string& library : used) {
    const std::set<std::string> shipping = PackagesShipping(library);
    EXPECT_TRUE(std::any_of(shipping.begin(), shipping.end(), [&](const std::string& p) { return depends.count(p); }))
        << library << " comes from none of the dependencies: " << package.Field("Depends");
  }

  const CommandOutput lintian = Shell("lintian --fail-on error " + ShellQuoted(package.deb().string()));
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  for (const std::string& line : Lines(lintian.out)) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

// A private root for dpkg in a directory of its own, so that whoever runs the tests can
// install the package there and remove it, and the machine's own packages stay as they are.
// Its database knows the machine's installed packages that the package depends on, so that
// dpkg checks the dependencies as it would on the machine.
class PrivateRoot {
 public:
  explicit PrivateRoot(const std::set<std::string>& dependencies) {
    std::string pattern = (fs::temp_directory_path() / "quorvale-root-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    const fs::path admin = root_ / "var/lib/dpkg";
    std::error_code ec;
    for (const char* dir : {"info", "updates", "triggers"}) fs::create_directories(admin / dir, ec);
    std::string names;
    for (const std::string& name : dependencies) names += " " + ShellQuoted(name);
    // A dependency that is not installed is simply not listed, and dpkg then refuses the package.
    const std::string status = names.empty() ? "" : Shell("dpkg-query -s" + names + " 2>/dev/null").out;
    std::ofstream(admin / "status") << status;
    std::ofstream(admin / "available").flush();
    // Their lists of files, empty here, so that dpkg does not warn of each one missing.
    for (const std::string& name : Lines(Shell("dpkg-query -W -f='${binary:Package}\\n'" + names + " 2>/dev/null").out))
      std::ofstream(admin / "info" / (name + ".list")).flush();
  }
  ~PrivateRoot() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  PrivateRoot(const PrivateRoot&) = delete;
  PrivateRoot& operator=(const PrivateRoot&) = delete;

  const fs::path& path() const { return root_; }
  fs::path operator/(const std::string& path) const { return root_ / fs::path(path).relative_path(); }

  // dpkg with these arguments on this root. dpkg wants ldconfig and start-stop-daemon on
  // PATH, which an ordinary user's PATH lacks.
  CommandOutput Dpkg(const std::string& arguments) const {
    return Shell("PATH=/usr/sbin:/sbin:$PATH dpkg --force-not-root --log=/dev/null --root=" +
                 ShellQuoted(root_.string()) + " " + arguments);
  }
  bool Installed() const {
    return Shell("dpkg-query --admindir=" + ShellQuoted((root_ / "var/lib/dpkg").string()) +
                 " -W -f='${db:Status-Status}' quorvale")
               .out.find("installed") == 0;
  }
  // Every path under the root outside dpkg's own database.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::recursive_directory_iterator(); ++it) {
      const std::string path = "/" + it->path().lexically_relative(root_).string();
      if (path == "/var/lib/dpkg") it.disable_recursion_pending();
      else if (path != "/var" && path != "/var/lib") files.push_back(path);
    }
    return files;
  }

 private:
  fs::path root_;
};

TEST(Package, InstalledProgramTakesATypicalRunAndRemovingItLeavesNothing) {
  std::string missing = MissingTool({"dpkg", "dpkg-query"});
  if (missing.empty()) missing = MissingTool(kPackagingTools);
  if (!missing.empty()) GTEST_SKIP() << "skipped: installing the Debian package, " << missing << " not installed";
  REQUIRE_TMUX();

  BuiltPackage package;
  ASSERT_FALSE(package.deb().empty()) << "cpack made no package:\n" << package.log();
  PrivateRoot root(Dependencies(package.Field("Depends")));
  ASSERT_FALSE(root.path().empty()) << "no directory for the private root";
  ASSERT_TRUE(root.Files().empty());

  const CommandOutput install = root.Dpkg("-i " + ShellQuoted(package.deb().string()));
  ASSERT_EQ(install.status, 0) << install.out;
  ASSERT_TRUE(root.Installed());
  const std::vector<std::string> listed = Lines(root.Dpkg("-L quorvale").out);
  for (const std::string path : {"/usr/bin/quorvale", "/usr/share/man/man1/quorvale.1.gz"}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), path), listed.end()) << path << " is not in dpkg -L";
    EXPECT_TRUE(fs::exists(root / path)) << path;
  }
  const fs::path program = root / "/usr/bin/quorvale";
  EXPECT_EQ(access(program.c_str(), X_OK), 0) << "the installed program is not executable";
  if (MissingTool({"man"}).empty()) {
    const CommandOutput man =
        Shell("MANWIDTH=80 man -M " + ShellQuoted((root / "/usr/share/man").string()) + " -P cat quorvale");
    EXPECT_NE(man.out.find("QUORVALE(1)"), std::string::npos) << "man finds no installed page:\n" << man.out;
  }

  {
    ProgramInTmux p("", program.string());
    ExpectTypicalRun(p);
  }

  const CommandOutput remove = root.Dpkg("--purge quorvale");
  EXPECT_EQ(remove.status, 0) << remove.out;
  EXPECT_FALSE(root.Installed());
  for (const std::string& path : root.Files()) ADD_FAILURE() << path << " is left behind";
  // Nor does dpkg keep a record of it.
  for (const auto& entry : fs::directory_iterator(root / "/var/lib/dpkg/info"))
    EXPECT_NE(entry.path().filename().string().rfind("quorvale.", 0), 0u) << entry.path() << " is left behind";
}

}  // namespace
}  // namespace quorvale::testing
