#include "channels/file_channel.h"

#include <cerrno>
#include <utility>

#include "channels/errno_codes.h"
#include "channels/file_name.h"

namespace quorvale {

FileChannel::FileChannel(FileSystem& fileSystem) : fs_(fileSystem) {}

void FileChannel::Open(std::string_view name) {
  if (name.empty()) Raise(code::kBadFileNameOrNumber);
  std::string path = BuildFilePath(name);
  if (open_) Raise(code::kFileAlreadyOpen);
  // A name ending in a separator names a directory, not a file.
  if (path.back() == '/') Raise(code::kBadFileName);
  const OpenedFile file = fs_.OpenForWriting(path);
  if (file.handle < 0) Raise(FileErrorCode(file.failedAt, -file.handle));

  open_ = true;
  handle_ = file.handle;
  path_ = std::move(path);
  count_ = 0;
  damaged_ = false;
}

void FileChannel::PutText(std::string_view text) {
  if (!open_) Raise(code::kBadFileNameOrNumber);
  for (char byte : text) PutByte(byte);
}

void FileChannel::PutLine(std::string_view text) {
  PutText(text);
  PutByte('\r');
  PutByte('\n');
}

// The new file takes the name only now, and only whole: a file that lost a block to a refused
// write is dropped once the rest has gone out, and the name keeps what it held before.
void FileChannel::Close() {
  if (!open_) return;
  try {
    WriteOut();
  } catch (const Failure&) {
    Drop();
    throw;
  }
  if (damaged_) {
    Drop();
    return;
  }
  open_ = false;
  const int committed = fs_.Commit(handle_);
  handle_ = -1;
  if (committed < 0) Raise(FileErrorCode(FileStep::WriteOut, -committed));
}

void FileChannel::PutByte(char byte) {
  if (count_ == kBufferSize) WriteOut();
  buffer_[count_++] = byte;
}

void FileChannel::WriteOut() {
  std::size_t count = count_;
  count_ = 0;
  if (count == 0) return;
  long written = fs_.Write(handle_, buffer_.data(), count);
  // A full disk ends the file; any other refusal leaves the channel open.
  if (written < 0) {
    damaged_ = true;
    const ErrorCode failure = FileErrorCode(FileStep::WriteOut, static_cast<int>(-written));
    if (failure == code::kDiskFull) Drop();
    Raise(failure);
  }
  if (static_cast<std::size_t>(written) < count) {
    Drop();
    Raise(code::kDiskFull);
  }
}

void FileChannel::Drop() {
  if (!open_) return;
  open_ = false;
  fs_.Discard(handle_);
  handle_ = -1;
  count_ = 0;
}

}  // namespace quorvale
