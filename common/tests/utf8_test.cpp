/*
 * Checks truncation, repair and validation of UTF-8 against literal byte strings. One table of
 * valid and broken texts goes through both the whole-text check and the piecewise one, and the two
 * must agree wherever the text is cut.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Utf8, TruncationCountsCodePoints) {
  EXPECT_EQ(truncate_code_points("가나다라", 2), "가나");
  EXPECT_EQ(truncate_code_points("abc", 5), "abc");
  // The emoji is four bytes but one code point, so a limit of 1 keeps all four and drops the x.
  EXPECT_EQ(truncate_code_points("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
}

TEST(Utf8, SanitizeReplacesEachMaximalInvalidSubpart) {
  EXPECT_EQ(sanitize_utf8("a\xFF"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(sanitize_utf8("\xE2\x82"), "\xEF\xBF\xBD");
  // ED may not be followed by A0, so no two of these bytes belong together and each gets its own
  // U+FFFD. E2 82 above is a proper start cut short, so it gets one.
  EXPECT_EQ(sanitize_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(is_valid_utf8("한국어"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));
}

}  // namespace
TEST(Utf8, ValidityAndTheSameCheckInPieces) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii text, longer than a word", true},
      {"한글과 😀 emoji, é", true},
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"abc\xC0\x80", false},          // overlong
      {"abc\xED\xA0\x80 def", false},  // an encoded surrogate
      {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
      {"abcdefghij\x80", false},       // a lone continuation
      {"abcdefgh\xE2\x82", false},     // cut at the end
      {"\xE2\x82\xE2\x82\xAC", false},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
    for (std::size_t size = 1; size <= 5; ++size) {
      Utf8Pieces pieces;
      bool valid = true;
      // add() stands before && so that later pieces are still fed after one has failed.
      for (std::size_t at = 0; at < c.text.size(); at += size)
        valid = pieces.add(std::string_view(c.text).substr(at, size)) && valid;
      // A text cut at the end can pass piece by piece; complete() is what notices the unfinished
      // character.
      EXPECT_EQ(valid && pieces.complete(), c.valid) << c.text << " in pieces of " << size;
    }
  }
}

}  // namespace common
