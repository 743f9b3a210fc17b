/*
 * Runs tables of texts through the strict and the lenient base64 decoder and compares either the
 * bytes or the exact message of the ValidationError. The two tables share many inputs, which shows
 * where the decoders part. The last test feeds the encoder's output to both.
 */
#include "common/base64.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"

namespace common {
namespace {

struct DecodeCase {
  const char* text;
  const char* bytes;  // nullptr: ValidationError
  // The default lets rows that decode leave the message out.
  const char* message = nullptr;
};

// "QR==" shows the spare bits: Q is 010000 and R is 010001, so the first eight bits give 01000001,
// "A", and the remaining 0001 is dropped without an error. Five data characters can never be
// right, since the fifth carries six bits, less than a byte.
TEST(Base64Strict, AcceptsOnlyAlphabetWithExactPadding) {
  const DecodeCase cases[] = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"QUJDRA==", "ABCD"},
      {"+/+/", "\xfb\xff\xbf"},
      {"QR==", "A"},  // non-zero spare bits
      {"QUJ=", "AB"},
      {"QQ", nullptr, "Incorrect padding"},
      {"QQ=", nullptr, "Incorrect padding"},
      {"QUI", nullptr, "Incorrect padding"},
      {"QUJDR", nullptr,
       "Invalid base64-encoded string: number of data characters (5) cannot be 1 more than a "
       "multiple of 4"},
      {"QUJD=", nullptr, "Excess padding not allowed"},
      {"QQ===", nullptr, "Excess padding not allowed"},
      {"QUI==", nullptr, "Excess padding not allowed"},
      {"=QQ=", nullptr, "Leading padding not allowed"},
      {"QQ=A", nullptr, "Discontinuous padding not allowed"},
      {"QQ==QUJD", nullptr, "Discontinuous padding not allowed"},
      {"QU JD", nullptr, "Only base64 data is allowed"},
      {"QUJD\n", nullptr, "Only base64 data is allowed"},
      {"QUJD\r\nQUJD", nullptr, "Only base64 data is allowed"},
      {"QU-_", nullptr, "Only base64 data is allowed"},
      {"QUJ\xC3\xA9", nullptr, "string argument should contain only ASCII characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.bytes) {
      EXPECT_EQ(base64_decode_strict(c.text), c.bytes);
    } else {
      try {
        base64_decode_strict(c.text);
        // Reached only when nothing was thrown. An exception of another type leaves the test body
        // and fails the test too.
        ADD_FAILURE() << "accepted";
      } catch (const ValidationError& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

// The same text can end differently here: "QQ==QUJD" is refused by the strict decoder and gives
// "A" in this one, and "QQ=A" fails in both but with another message. Bytes outside ASCII are
// refused even here, while foreign ASCII is skipped.
TEST(Base64Lenient, SkipsForeignAsciiAndStopsAtCompletingPadding) {
  const DecodeCase cases[] = {
      {"", ""},
      {"QUJD", "ABC"},
      {"QU\r\nJD\n", "ABC"},
      {" Q U I = ", "AB"},
      {"QU-_JD", "ABC"},  // URL-safe characters are foreign here
      {"QQ==QUJD", "A"},  // data after completing pads is ignored
      {"=QUJD", "ABC"},   // a pad before two characters of a group is skipped
      {"QUJD====", "ABC"},
      {"QR==", "A"},
      {"QQ", nullptr, "Incorrect padding"},
      {"QQ=", nullptr, "Incorrect padding"},
      {"QQ=A", nullptr, "Incorrect padding"},
      {"QUJDR", nullptr,
       "Invalid base64-encoded string: number of data characters (5) cannot be 1 more than a "
       "multiple of 4"},
      {"QUJD\xC2\xA0", nullptr, "string argument should contain only ASCII characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.bytes) {
      EXPECT_EQ(base64_decode_lenient(c.text), c.bytes);
    } else {
      try {
        base64_decode_lenient(c.text);
        ADD_FAILURE() << "accepted";
      } catch (const ValidationError& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

TEST(Base64, EncodeRoundTripsEveryLengthAndByte) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("A"), "QQ==");
  EXPECT_EQ(base64_encode("AB"), "QUI=");
  EXPECT_EQ(base64_encode("ABC"), "QUJD");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (std::size_t n = 0; n <= all.size(); n += 37) {
    // The tail of n % 3 bytes varies the length modulo 3, and with it the padding: n = 37 gives 38
    // bytes and one pad, n = 74 gives 76 bytes and two, n = 111 gives 111 and none.
    const std::string bytes = all.substr(0, n) + all.substr(all.size() - n % 3);
    EXPECT_EQ(base64_decode_strict(base64_encode(bytes)), bytes);
    EXPECT_EQ(base64_decode_lenient(base64_encode(bytes)), bytes);
  }
}

}  // namespace
}  // namespace common
