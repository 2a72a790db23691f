// A private virtual X display (Xvfb) for one test: its number is chosen by the server itself, so
// runs side by side never meet, and it goes when the object goes.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "matrix/background_process.h"

namespace quorvale::testing {

class XServer {
 public:
  // Starts the server with its log in `directory`; display() is empty when it did not start.
  explicit XServer(const std::filesystem::path& directory, const std::string& name);

  const std::string& display() const { return display_; }  // ":N"

 private:
  std::unique_ptr<BackgroundProcess> server_;
  std::string display_;
};

}  // namespace quorvale::testing
