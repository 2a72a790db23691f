// The one sequential output file, channel 1: name rules, a 512-byte buffer, CR LF lines. The
// file is written beside the name and takes it at Close, whole, so that a failure, a signal or
// a killed process never leaves an earlier file half overwritten.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/error_code.h"
#include "channels/file_system.h"

namespace quorvale {

class FileChannel {
 public:
  static constexpr std::size_t kBufferSize = 512;

  explicit FileChannel(FileSystem& fileSystem);

  // Failures raise their ErrorCode (see error_code.h).
  void Open(std::string_view name);
  void PutText(std::string_view text);
  void PutLine(std::string_view text);
  void Close();
  bool isOpen() const { return open_; }

  // The path Open built from the last name it accepted (for tests).
  const std::string& path() const { return path_; }

 private:
  void PutByte(char byte);
  void WriteOut();
  void Drop();

  FileSystem& fs_;
  bool open_ = false;
  int handle_ = -1;
  std::string path_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t count_ = 0;
  bool damaged_ = false;  // a write-out was refused: the file is not to take the name
};

}  // namespace quorvale
