#include "console/posix/mode_reports.h"

#include <cstdlib>

namespace quorvale {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
// Longer than any answer: what runs on past this is no answer.
constexpr std::size_t kLongestAnswer = 40;

// DECRPM's state: 1 set, 2 reset, 3 permanently set, 4 permanently reset, 0 not a mode it has.
ModeReports::Found FoundOf(long state) {
  if (state == 1 || state == 3) return ModeReports::Found::Set;
  if (state == 2 || state == 4) return ModeReports::Found::Reset;
  return ModeReports::Found::Unknown;
}

}  // namespace

// "ESC [ ? mode ; state $ y" for a mode, "ESC [ ? ... c" for the device attributes. No key
// starts with "ESC [ ?", so nothing typed is taken for an answer.
void ModeReports::Answer(std::string_view sequence) {
  const char final = sequence.back();
  if (final == 'c') {
    complete_ = true;
    return;
  }
  if (final != 'y' || sequence.size() < 6 || sequence[sequence.size() - 2] != '$') return;
  const std::string body(sequence.substr(3, sequence.size() - 5));
  char* end = nullptr;
  const long mode = std::strtol(body.c_str(), &end, 10);
  if (end == nullptr || *end != ';') return;
  const Found found = FoundOf(std::strtol(end + 1, nullptr, 10));
  if (mode == 7) autowrap_ = found;
  if (mode == 1036) altSendsEsc_ = found;
}

int ModeReports::TakeAnswers(std::uint8_t* bytes, int count) {
  if (!awaited()) return count;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    if (!partial_.empty()) {
      if (b >= 0x20 && b <= 0x3F && partial_.size() < kLongestAnswer) {
        partial_.push_back(static_cast<char>(b));
        continue;
      }
      if (b >= 0x40 && b <= 0x7E) {
        partial_.push_back(static_cast<char>(b));
        Answer(partial_);
        partial_.clear();
        if (!awaited()) {
          // The last answer: the rest is keys.
          for (int j = i + 1; j < count; ++j) bytes[kept++] = bytes[j];
          return kept;
        }
        continue;
      }
      partial_.clear();  // no answer after all; the byte is read anew
    }
    if (b == kEsc && i + 2 < count && bytes[i + 1] == '[' && bytes[i + 2] == '?') {
      partial_ = "\x1b[?";
      i += 2;
      continue;
    }
    bytes[kept++] = b;
  }
  return kept;
}

}  // namespace quorvale
