// A Debian kernel under QEMU (software emulation) with the built program on tty1 of its Linux
// console: keys go in through the QEMU monitor's sendkey, so they pass the guest's keyboard
// driver and keymap, modifiers included; the console's cells, colours and cursor come back
// from /dev/vcsa1 over the first serial port, the cursor's shape from the VGA registers.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvale::testing {

// What the console shows: the screen in fixture form, and the cursor's cell (from 1).
struct ConsoleScreen {
  std::string fixture;
  std::string cells;  // code page 437 bytes, 25 rows of 80
  int cursorRow = 0;
  int cursorColumn = 0;

  std::string Text(int row, int column, int length) const;
};

class ConsoleVm {
 public:
  // Prepares the guest and boots it, with the built program on tty1 or another one named.
  // On failure `problem` says why; it starts with "skipped:" when a tool or the kernel package
  // is missing.
  static std::unique_ptr<ConsoleVm> Boot(std::string& problem, const std::string& program = QUORVALE_BINARY);
  ConsoleVm(const ConsoleVm&) = delete;
  ConsoleVm& operator=(const ConsoleVm&) = delete;
  ~ConsoleVm();  // QEMU is killed, whatever happened

  // One key or combination by QEMU's names ("a", "shift-a", "ctrl-left", "ret"), held for
  // holdMs before it is let go.
  void Key(const std::string& keys, int holdMs = kTypingHoldMs);
  // Each character of text as the key that types it on a US keyboard.
  void Type(const std::string& text);

  ConsoleScreen Screen();
  // Waits until the screen satisfies ready; the last screen seen either way.
  bool WaitForScreen(const std::function<bool(const ConsoleScreen&)>& ready, ConsoleScreen& last,
                     std::chrono::milliseconds limit = std::chrono::seconds(30));
  // The VGA cursor start register: the first scan line the cursor covers (bit 5: hidden).
  int CursorStart();
  // A file the program wrote in its directory, if there is one.
  std::optional<std::string> File(const std::string& name);
  // The virtual console in front ("tty1").
  std::string ActiveConsole();
  // The program's exit status once it has ended.
  std::optional<int> ExitStatus();

  static constexpr int kTypingHoldMs = 60;

 private:
  ConsoleVm() = default;
  bool Start(std::string& problem, const std::string& program);
  std::string Monitor(const std::string& command);
  std::string Ask(const std::string& command, const std::string& tag);
  bool ReadUntil(int fd, std::string& buffer, const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds limit);

  std::filesystem::path dir_;
  pid_t qemu_ = -1;
  int monitor_ = -1;
  int serial_ = -1;
  std::string serialBuffer_;
};

}  // namespace quorvale::testing
