// The network's echomail areas, and the two ways their rows are laid out as text: the listing
// form (printer and QUORVALE.NA) and the screen form (the echo viewer).
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

struct EchoArea {
  static constexpr std::size_t kMaxListingTexts = 3;

  std::string_view tag;
  // The first text stands on the tag's line, each further one on a continuation line; the
  // unused ones are empty.
  std::array<std::string_view, kMaxListingTexts> listingText;
  std::string_view screenText;

  constexpr std::size_t listingTextCount() const {
    std::size_t n = 0;
    while (n < kMaxListingTexts && !listingText[n].empty()) ++n;
    return n;
  }
};

// The network's table, in the order every rendering shows it.
std::span<const EchoArea> EchoAreaTable();

// Tag line: one blank, the tag padded to 24, the first text. Continuation: 25 blanks, the text.
std::vector<std::string> EchoListingLines();
// One blank, the tag padded to 25, the screen text.
std::string EchoScreenLine(const EchoArea& area);

}  // namespace quorvale
