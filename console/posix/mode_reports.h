// What the terminal says of the modes the run changes, asked at the start so that the end can
// leave them as they were found. The answers come back among the keys, whenever the terminal
// sends them: the start does not wait, and they are taken out of what is read before the key
// decoder sees it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale {

class ModeReports {
 public:
  // Each mode's state (DECRQM) before the start changes it: autowrap, and Alt as an Esc
  // prefix; then the device attributes, which every terminal answers, and in turn: once that
  // answer is in, a mode still unanswered is one the terminal does not report.
  static constexpr std::string_view kQuestions = "\x1b[?7$p\x1b[?1036$p\x1b[c";

  enum class Found : std::uint8_t { Unknown, Set, Reset };

  // From now on the answers to kQuestions are looked for in what is read.
  void Asked() { asked_ = true; }
  bool awaited() const { return asked_ && !complete_; }

  // Takes the answers out of the count bytes read into bytes; returns how many are left there.
  int TakeAnswers(std::uint8_t* bytes, int count);

  Found autowrap() const { return autowrap_; }
  Found altSendsEsc() const { return altSendsEsc_; }

 private:
  void Answer(std::string_view sequence);

  bool asked_ = false;
  bool complete_ = false;
  std::string partial_;  // an answer begun at the end of one read
  Found autowrap_ = Found::Unknown;
  Found altSendsEsc_ = Found::Unknown;
};

}  // namespace quorvale
