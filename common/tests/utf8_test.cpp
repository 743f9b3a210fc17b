#include "common/utf8.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Utf8, TruncationCountsCodePoints) {
  EXPECT_EQ(truncate_code_points("가나다라", 2), "가나");
  EXPECT_EQ(truncate_code_points("abc", 5), "abc");
  EXPECT_EQ(truncate_code_points("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
}

TEST(Utf8, SanitizeReplacesEachMaximalInvalidSubpart) {
  EXPECT_EQ(sanitize_utf8("a\xFF"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(sanitize_utf8("\xE2\x82"), "\xEF\xBF\xBD");
  EXPECT_EQ(sanitize_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(is_valid_utf8("한국어"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));
}

TEST(Utf8, EncodedSurrogatesAreFound) {
  EXPECT_TRUE(has_encoded_surrogate("a\xED\xA0\x80"));  // U+D800
  EXPECT_TRUE(has_encoded_surrogate("\xED\xBF\xBF"));   // U+DFFF
  EXPECT_FALSE(has_encoded_surrogate("\xED\x9F\xBF"));  // U+D7FF, the last before them
  EXPECT_FALSE(has_encoded_surrogate("한국어\xED"));
}

}  // namespace
}  // namespace common
