/*
 * Checks the Unicode helpers: two tests of single code points, for white space and printability,
 * and three functions on UTF-8 text that strip, case-fold and lower-case it. Expected texts are
 * mostly given as UTF-8 bytes, and the last test covers bytes that are not valid UTF-8.
 */
#include "common/unicode.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Unicode, WhiteSpaceIsCategoryZsOrBidiWhiteSpaceOrSeparator) {
  for (char32_t cp : {0x09, 0x0A, 0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,
                      0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    // The cast makes a failure show the code point as a hexadecimal number and not as a character.
    EXPECT_TRUE(is_unicode_space(cp)) << std::hex << static_cast<unsigned>(cp);
  }
  // Several of these are direct neighbours of white space, such as 0x08 and 0x0E around 0x09 to
  // 0x0D, and so catch a range that is one too wide.
  for (char32_t cp : {0x00, 0x08, 0x0E, 0x21, 0x84, 0x180E, 0x200B, 0x2060, 0xFEFF, 0x10FFFF}) {
    EXPECT_FALSE(is_unicode_space(cp)) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(Unicode, PrintableExcludesControlsFormatSeparatorsAndUnassigned) {
  for (char32_t cp : {0x20, 0x41, 0x7E, 0xA1, 0xAC00, 0x4E00, 0x1F600, 0x20000}) {
    EXPECT_TRUE(is_unicode_printable(cp)) << std::hex << static_cast<unsigned>(cp);
  }
  // The plain space is the one separator that counts as printable; 0xA0 and 0x3000 do not. 0xD800
  // is a surrogate, 0xE000 private use and 0x0378 unassigned.
  for (char32_t cp : {0x00, 0x0A, 0x7F, 0x85, 0xA0, 0xAD, 0x200B, 0x2028, 0x3000, 0xD800, 0xE000,
                      0x0378, 0x10FFFF}) {
    EXPECT_FALSE(is_unicode_printable(cp)) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(Unicode, StripRemovesUnicodeWhiteSpaceAtBothEnds) {
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x1Fa"
  // would be read as one escape.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  abc  ", "abc"},
      {"\xC2\xA0\xE3\x80\x80닉네임\xC2\x85", "닉네임"},  // NBSP, ideographic space, NEL
      {"\x1F"
       "a b\x1C",
       "a b"},
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},  // zero width space is not white space
      {"가", "가"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_unicode_space(c.in), c.out) << c.in;
}

TEST(Unicode, CaseFoldingIsFull) {
  // Full folding may turn one character into several, so the result can be longer than the input:
  // ΐ grows from two bytes to six.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABC xyz", "abc xyz"},
      {"Stra\xC3\x9F"
       "e",
       "strasse"},                                               // ß -> ss
      {"\xC4\xB0", "i\xCC\x87"},                                 // İ -> i + dot above
      {"\xE2\x84\xAA", "k"},                                     // Kelvin sign
      {"\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83"},                  // Σς -> σσ
      {"\xEF\xAC\x83", "ffi"},                                   // ﬃ
      {"\xCE\x90", "\xCE\xB9\xCC\x88\xCC\x81"},                  // ΐ -> three characters
      {"\xC4\x80\xC4\x81\xC4\x82", "\xC4\x81\xC4\x81\xC4\x83"},  // Āā Ă (alternating run)
      {"\xE1\x8F\xB8", "\xE1\x8F\xB0"},                          // Cherokee small folds to capital
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                  // Deseret beyond U+FFFF
      {"한글", "한글"},
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_casefold(c.in), c.out) << c.in;
}

TEST(Unicode, LowerCaseIsFullButUnconditional) {
  // Unlike case folding, this leaves ß and the small Cherokee letter alone. Each character is
  // mapped without a look at its neighbours.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"UNRANKED", "unranked"},
      {"\xC4\xB0", "i\xCC\x87"},  // İ -> i + dot above
      {"Stra\xC3\x9F"
       "e",
       "stra\xC3\x9F"
       "e"},                             // ß has no lower-case expansion
      {"\xE2\x84\xAA", "k"},             // Kelvin sign
      {"\xCE\xA3", "\xCF\x83"},          // Σ -> σ, no final-sigma context
      {"\xE1\x8F\xB8", "\xE1\x8F\xB8"},  // Cherokee small letter stays
      {"\xC7\x85", "\xC7\x86"},          // title-case Dž -> dž
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_lower(c.in), c.out) << c.in;
}

TEST(Unicode, InvalidSequencesReadAsReplacementCharacters) {
  EXPECT_EQ(strip_unicode_space(" a\xF0"), "a\xEF\xBF\xBD");
  // The two bytes of a cut-off three-byte sequence give one U+FFFD, not two.
  EXPECT_EQ(unicode_lower("A\xE2\x82"), "a\xEF\xBF\xBD");
  // Only the bad byte is replaced: the B behind it is still read and folded.
  EXPECT_EQ(unicode_casefold("\xFF"
                             "B"),
            "\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace common
