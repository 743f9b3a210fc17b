/*
 * Checks that conversion between UTF-8 and UTF-16 loses nothing, for an empty text too.
 */
#include <gtest/gtest.h>

#include "common/utf8.h"
#include "common/wide_text_win32.h"

namespace common {
namespace {

TEST(WideText, Utf8AndUtf16RoundTripKoreanAndAstralCharacters) {
  // The four-byte character lies above U+FFFF and so needs a surrogate pair in UTF-16.
  const std::string text = "리플레이_보관 \xF0\x9F\x94\x91 ok";
  const std::wstring wide = widen(text);
  EXPECT_EQ(wide.substr(0, 3), L"\uB9AC\uD50C\uB808");
  EXPECT_EQ(narrow(wide), text);
  EXPECT_EQ(narrow(L""), "");
}

}  // namespace
}  // namespace common
