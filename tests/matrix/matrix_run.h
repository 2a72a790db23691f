// One run of the built program in one emulator of the matrix, beside a second window of the same
// emulator that shows the expected screens as our plain printer writes them: each screen of the
// program is checked against that emulator's own drawing of the expected cells, picture against
// picture. The pictures are kept in the build tree (matrix/<emulator>/) and named on a failure.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "matrix/emulator_window.h"
#include "matrix/emulators.h"
#include "matrix/expected_screen_printer.h"
#include "support/temp_dir.h"

namespace quorvale::testing {

// What a run needs that may be missing here; empty when everything is installed, otherwise the
// "skipped: ..." reason.
std::string MissingForMatrix(const Emulator& emulator);

// How a run differs from the plain one.
struct MatrixOptions {
  // The character set both windows are in (the emulator's locale must say the same).
  Charset charset = Charset::Utf8;
  // Shell commands run in the program's window just before the program (what an earlier
  // program left there).
  std::string before;
  // The program's output is also kept, in output() (it runs under script(1)).
  bool keepOutput = false;
  // After the program the window's shell reads what the first key typed sends, into
  // KeysAfterEnd().
  bool readKeysAfterEnd = false;
};

class MatrixRun {
 public:
  // The pictures go to build/matrix/<emulator's name>/, emptied first: tests that may run at the
  // same time give the emulator names of their own.
  explicit MatrixRun(const Emulator& emulator, MatrixOptions options = {});
  ~MatrixRun();
  MatrixRun(const MatrixRun&) = delete;
  MatrixRun& operator=(const MatrixRun&) = delete;

  // Empty when both windows are up.
  std::string failure() const;
  EmulatorWindow& program() { return *program_; }
  const std::filesystem::path& workDir() const { return work_.path(); }
  const std::filesystem::path& pictures() const { return pictures_; }

  // Waits until the program's window looks like the emulator's drawing of `fixture` (a screen in
  // fixture form); `step` names the pictures. With a cursor, that cell is left out of the
  // comparison (the cursor may be in another phase of its blink, or have another shape).
  bool ExpectLooksLike(const std::string& step, const std::string& fixture,
                       std::optional<CursorCell> cursor = std::nullopt);

  // Whether the program's window stays the same for about a second (a blinking cursor does not).
  bool StaysStill(const std::string& step);

  // The program's exit status once it has ended, -1 when it does not end in time.
  int ExitStatus() const;
  // With keepOutput: every byte the program wrote, once it has ended.
  std::string output() const;
  // With readKeysAfterEnd: the bytes of the first key typed in the shell after the end, empty
  // when none comes in time.
  std::string KeysAfterEnd() const;

 private:
  std::filesystem::path Expected(const std::string& step, const std::string& fixture, std::optional<CursorCell> cursor);

  std::string name_;
  MatrixOptions options_;
  ScopedWorkDir work_;  // the program's working directory; before the windows, so it outlives them
  std::filesystem::path pictures_;
  std::filesystem::path private_;  // the emulators' configuration and logs
  std::filesystem::path printer_;  // where the expected screens go for the printer window
  std::unique_ptr<EmulatorWindow> program_;
  std::unique_ptr<EmulatorWindow> printer_window_;
  int printed_ = 0;
};

}  // namespace quorvale::testing
