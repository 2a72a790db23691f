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

  int handle = fs_.OpenExisting(path);
  bool existed = true;
  if (handle == -ENOENT) {
    int created = fs_.Create(path);
    // Someone else may have created it in between; then it is an existing file after all.
    if (created < 0 && created != -EEXIST) Raise(FileErrorCode(FileStep::Create, -created));
    existed = created == -EEXIST;
    handle = fs_.OpenExisting(path);
    if (handle < 0) Raise(FileErrorCode(FileStep::Reopen, -handle));
  } else if (handle < 0) {
    Raise(FileErrorCode(FileStep::OpenExisting, -handle));
  }

  open_ = true;
  handle_ = handle;
  path_ = std::move(path);
  count_ = 0;
  // The old contents stay until the first write-out, so an action that fails before then
  // leaves the file as it was.
  truncatePending_ = existed;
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

void FileChannel::Close() {
  if (!open_) return;
  try {
    WriteOut();
  } catch (const Failure&) {
    CloseFile();
    throw;
  }
  int closed = CloseFile();
  if (closed < 0) Raise(FileErrorCode(FileStep::WriteOut, -closed));
}

void FileChannel::PutByte(char byte) {
  if (count_ == kBufferSize) WriteOut();
  buffer_[count_++] = byte;
}

void FileChannel::WriteOut() {
  if (truncatePending_) {
    truncatePending_ = false;
    int cut = fs_.Truncate(handle_);
    if (cut < 0) {
      count_ = 0;
      FailWriteOut(FileErrorCode(FileStep::WriteOut, -cut));
    }
  }
  std::size_t count = count_;
  count_ = 0;
  if (count == 0) return;
  long written = fs_.Write(handle_, buffer_.data(), count);
  if (written < 0) FailWriteOut(FileErrorCode(FileStep::WriteOut, static_cast<int>(-written)));
  if (static_cast<std::size_t>(written) < count) FailWriteOut(code::kDiskFull);
}

// A full disk ends the file where it stopped; any other refusal leaves the channel open.
void FileChannel::FailWriteOut(ErrorCode failure) {
  if (failure == code::kDiskFull) CloseFile();
  Raise(failure);
}

int FileChannel::CloseFile() {
  if (!open_) return 0;
  open_ = false;
  int result = fs_.Close(handle_);
  handle_ = -1;
  count_ = 0;
  return result;
}

}  // namespace quorvale
