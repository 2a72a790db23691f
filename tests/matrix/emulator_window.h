// One emulator window on a display of its own: started on a shell command line, found by its
// title, given the keyboard focus; keys typed into it through the X server as a person types
// them, and pictures taken of it.
#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "matrix/background_process.h"
#include "matrix/emulators.h"
#include "matrix/x_server.h"

namespace quorvale::testing {

class EmulatorWindow {
 public:
  // `directory` holds the emulator's private configuration and logs, under `name`.
  EmulatorWindow(const Emulator& emulator, const std::filesystem::path& directory, const std::string& name,
                 const std::string& command);
  ~EmulatorWindow();
  EmulatorWindow(const EmulatorWindow&) = delete;
  EmulatorWindow& operator=(const EmulatorWindow&) = delete;

  // Empty when the window is up and has the focus; otherwise what went wrong.
  const std::string& failure() const { return failure_; }
  const std::string& display() const { return server_.display(); }
  const std::string& window() const { return window_; }
  std::filesystem::path log() const { return log_; }

  // xdotool key names ("Right", "KP_End", "ctrl+Left", "Num_Lock"), typed one after the other.
  void Key(const std::string& name) const;
  // Text typed as characters.
  void Type(const std::string& text) const;

  // A picture of the window (PNG); false when it could not be taken.
  bool Picture(const std::filesystem::path& png) const;
  // The window's size in pixels, width and height.
  std::pair<int, int> Size() const;

  // The emulator has not gone away.
  bool Running() { return emulator_ && emulator_->Running(); }

 private:
  std::string Xdotool(std::vector<std::string> args) const;

  std::filesystem::path log_;
  XServer server_;
  std::unique_ptr<BackgroundProcess> emulator_;
  std::string window_;
  std::string failure_;
};

// Runs `argv` with DISPLAY set to `display`; its standard output and error together.
struct Ran {
  int status = -1;
  std::string out;
};
Ran RunOnDisplay(const std::string& display, const std::vector<std::string>& argv);

}  // namespace quorvale::testing
