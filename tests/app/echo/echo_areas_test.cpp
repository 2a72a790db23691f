/*
 * Holds the echo area table to fixed counts, sizes and order, then checks the two kinds of line
 * laid out from it. The helpers judge single strings; the tests walk the table and compare totals,
 * so an edit to one area can fail several of them. The totals depend on each other: 30 areas with
 * 9 continuation texts make the 39 listing lines, and the one listing text ending in a blank has
 * to show up again as the one such line.
 */
#include "app/echo/echo_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "build_settings.h"

namespace quorvale {
namespace {

// An empty word fails, which is how IsTag turns down a doubled, leading or trailing joint.
bool IsWord(std::string_view word) {
  if (word.empty()) return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The hub's zone (77 unless built otherwise), "_", then upper-case words joined by "_" or "&".
bool IsTag(std::string_view tag) {
  const std::string prefix = std::string(build::kHubZone) + "_";
  if (!tag.starts_with(prefix)) return false;
  std::string_view rest = tag.substr(prefix.size());
  for (;;) {
    std::size_t joint = rest.find_first_of("_&");
    // When no joint is left, joint is npos and substr takes the whole remainder, so the last word
    // is checked before the loop returns true. For "77_A&B" the rounds see "A", then "B".
    if (!IsWord(rest.substr(0, joint))) return false;
    if (joint == std::string_view::npos) return true;
    // A tag ending in a joint leaves rest empty here, and the next round rejects it as an empty
    // word.
    rest = rest.substr(joint + 1);
  }
}

bool IsPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

TEST(EchoAreaTable, HoldsThirtyWellFormedTagsInTheHubsOrder) {
  const auto table = EchoAreaTable();
  ASSERT_EQ(table.size(), 30u);
  std::size_t shortest = 99, longest = 0;
  for (const EchoArea& area : table) {
    EXPECT_TRUE(IsTag(area.tag)) << area.tag;
    shortest = std::min(shortest, area.tag.size());
    longest = std::max(longest, area.tag.size());
  }
  EXPECT_EQ(shortest, 7u);
  EXPECT_EQ(longest, 22u);

  // Alphabetical, except the 27th and 28th, which stand the other way round.
  std::vector<std::string_view> tags;
  for (const EchoArea& area : table) tags.push_back(area.tag);
  EXPECT_GT(tags[26], tags[27]);
  // Putting the one exceptional pair back in order lets a plain sort check cover all 30 tags.
  std::swap(tags[26], tags[27]);
  EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end())) << "tags out of order";
  // is_sorted accepts equal neighbours, so duplicates need their own check; it works because
  // sorting has brought equal tags together.
  EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end()) << "a tag appears twice";
}

TEST(EchoAreaTable, ContinuationLinesBelongToTheRightAreas) {
  const auto table = EchoAreaTable();
  std::vector<std::size_t> continuations(table.size(), 0);
  std::vector<std::size_t> expected(table.size(), 0);
  // These are area numbers counted from 1, hence the n - 1. Seven areas have one continuation and
  // the 24th has two, 9 in all.
  for (std::size_t n : {18u, 20u, 21u, 22u, 23u, 27u, 28u}) expected[n - 1] = 1;
  expected[24 - 1] = 2;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const EchoArea& area = table[i];
    ASSERT_GE(area.listingTextCount(), 1u) << area.tag;
    // The count is unsigned: the assertion above keeps a count of 0 from wrapping round here.
    continuations[i] = area.listingTextCount() - 1;
    // No text hides behind an empty one: every slot after the count is empty.
    for (std::size_t k = area.listingTextCount(); k < EchoArea::kMaxListingTexts; ++k)
      EXPECT_TRUE(area.listingText[k].empty()) << area.tag;
  }
  EXPECT_EQ(continuations, expected);
}

TEST(EchoAreaTable, TextsArePrintableAndExactlyOneListingTextEndsWithABlank) {
  int trailingBlanks = 0;
  for (const EchoArea& area : EchoAreaTable()) {
    EXPECT_TRUE(IsPrintableAscii(area.screenText)) << area.tag;
    EXPECT_FALSE(area.screenText.ends_with(' ')) << area.tag;
    for (std::size_t k = 0; k < area.listingTextCount(); ++k) {
      EXPECT_TRUE(IsPrintableAscii(area.listingText[k])) << area.tag;
      EXPECT_FALSE(area.listingText[k].starts_with(' ')) << area.tag;
      if (area.listingText[k].ends_with(' ')) ++trailingBlanks;
    }
  }
  EXPECT_EQ(trailingBlanks, 1);
}

// The layouts themselves are checked byte for byte by the listing and viewer fixtures; these
// are the sizes the table must keep for them to fit.
TEST(EchoListingLines, ThirtyNineLinesOf34To68CharactersKeepingTheOneTrailingBlank) {
  const std::vector<std::string> lines = EchoListingLines();
  ASSERT_EQ(lines.size(), 39u);
  const auto [shortest, longest] = std::minmax_element(
      lines.begin(), lines.end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  EXPECT_EQ(shortest->size(), 34u);
  EXPECT_EQ(longest->size(), 68u);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(' '); }), 1);
}

TEST(EchoScreenLine, LinesOf36To67CharactersFitTheViewerBox) {
  std::size_t shortest = 999, longest = 0;
  for (const EchoArea& area : EchoAreaTable()) {
    const std::size_t length = EchoScreenLine(area).size();
    shortest = std::min(shortest, length);
    longest = std::max(longest, length);
  }
  EXPECT_EQ(shortest, 36u);
  EXPECT_EQ(longest, 67u);
}

// The tag is 7 characters, 8 with the leading blank. On the screen 18 blanks follow, so the text
// starts in column 27; in the listing 17 follow, so it starts in column 26, and 25 + 9 gives the
// 34 of the shortest listing line. Index 10 serves both because no area before the 18th has a
// continuation line to shift the listing.
TEST(EchoAreaLayouts, ShortestTagInBothForms) {
  // Written out by hand, so that both layouts are not checked only against themselves.
  EXPECT_EQ(EchoScreenLine(EchoAreaTable()[10]),
            " 77_HAMS" + std::string(18, ' ') + "Amateur radio, packet and licensing");
  EXPECT_EQ(EchoListingLines()[10], " 77_HAMS" + std::string(17, ' ') + "Ham radio");
}

}  // namespace
}  // namespace quorvale
