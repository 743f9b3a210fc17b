/*
 * Checks the three written forms of a JSON value, indented file text, compact and canonical, along
 * with the notation of doubles and what parse_json keeps or refuses. Most tests parse a text,
 * write it and compare the result byte for byte.
 */
#include "common/json_write.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace common {
namespace {

TEST(JsonWrite, FileTextIsIndentedWithCrLfAndNoFinalLineEnd) {
  const Json value =
      parse_json(R"({"version": 1, "matches": {"match.a": {"players": 2, "tags": []}}, "e": {}})");
  EXPECT_EQ(to_file_text(value),
            "{\r\n  \"version\": 1,\r\n  \"matches\": {\r\n    \"match.a\": {\r\n"
            "      \"players\": 2,\r\n      \"tags\": []\r\n    }\r\n  },\r\n  \"e\": {}\r\n}");
  EXPECT_EQ(to_file_text(parse_json(R"([1, "한"])"), LineEnd::lf), "[\n  1,\n  \"한\"\n]");
}

TEST(JsonWrite, CompactKeepsOrderAndNonAscii) {
  const Json value = parse_json(R"({"z": "가\n\"", "a": [true, null, 2.50]})");
  EXPECT_EQ(to_compact(value), R"({"z": "가\n\"", "a": [true, null, 2.5]})");
  EXPECT_EQ(to_compact(value, true), R"({"z": "\uac00\n\"", "a": [true, null, 2.5]})");
}

TEST(JsonWrite, CanonicalSortsKeysEscapesToAsciiAndKeepsBigIntegers) {
  const Json value = parse_json(
      "{\"b\": 123456789012345678901234567890, \"a\": \"\xF0\x9F\x98\x80/\x7F\", \"A\": [1.0, "
      "1e-5]}");
  EXPECT_EQ(to_canonical(value),
            R"({"A":[1.0,1e-05],"a":"\ud83d\ude00/\u007f","b":123456789012345678901234567890})");
}

TEST(JsonWrite, DoublesUseShortestRoundTripWithPythonNotation) {
  // The exponent form starts at 1e16 and below 0.0001: 9999999999999998.0 and 0.0001 stay plain,
  // 1e16 and 1e-05 do not. Whole values keep ".0", which marks them as doubles.
  const std::pair<double, const char*> cases[] = {
      {3.0, "3.0"},       {2.5, "2.5"},
      {0.1, "0.1"},       {1e-05, "1e-05"},
      {0.0001, "0.0001"}, {1.5e16, "1.5e+16"},
      {1e16, "1e+16"},    {123456789012345.0, "123456789012345.0"},
      {-0.0, "-0.0"},     {-43.125, "-43.125"},
      {1e100, "1e+100"},  {9999999999999998.0, "9999999999999998.0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_double(value), text) << text;
}

TEST(JsonParse, BigIntegersRoundTripExactly) {
  // The first number is 2^64, one more than an unsigned 64-bit integer can hold.
  const Json value = parse_json("[18446744073709551616, -99999999999999999999, 5]");
  EXPECT_TRUE(is_big_integer(value[0]));
  EXPECT_TRUE(is_number(value[1]));
  EXPECT_EQ(to_compact(value), "[18446744073709551616, -99999999999999999999, 5]");
}

TEST(JsonParse, InvalidTextIsAValidationError) {
  for (const char* text : {"", "\xEF\xBB\xBF{}", "{\"a\": \"\xFF\"}", "<html>", "{} x"}) {
    EXPECT_THROW(parse_json(text), ValidationError) << text;
  }
}

}  // namespace
}  // namespace common
