/*
 * Checks the start-time rule from three sides: texts it accepts, texts it refuses, and the
 * normalised form made for the parser. The first two tests run check_start_time inside outcome,
 * which turns a result or a refusal into one comparable string, so both share the same table type.
 * The third calls normalise_start_time directly, because its output is not what an accepted value
 * returns.
 */
#include "collector_metadata/start_time.h"

#include <gtest/gtest.h>

#include "iso_datetime.h"
#include "metadata_test_helpers.h"

namespace collector_metadata {
namespace {

using testing::outcome;

const std::string NO_ZONE = "refused: 경기 시각에 시간대가 없습니다.";
using testing::TEXT_REFUSED;
const std::string UNPARSED = "refused: 경기 시각 형식이 올바르지 않습니다: ";

struct TimeCase {
  common::Json input;
  std::string expected;  // compact result, or a refusal (UNPARSED is a prefix)
};

// The refusal quotes the text as it was sent. "2024-05-01T12:34:56.Z" is quoted with its Z,
// although its normalised form ends in "+00:00".
std::string unparsed(const std::string& text) { return UNPARSED + "'" + text + "'"; }

TEST(StartTime, AcceptsOffsetsAndKeepsTheTextAsSent) {
  // Accepted text loses its outer spaces and nothing else: seven fraction digits stay seven in the
  // result. The table also holds the edges of the range, years 0001 and 9999 and offsets just
  // under 24 hours, and shows that the character between date and time may be a space or even a
  // Korean letter.
  const TimeCase cases[] = {
      {"2024-05-01T12:34:56Z", R"("2024-05-01T12:34:56Z")"},
      {" 2024-05-01T12:34:56+09:00 ", R"("2024-05-01T12:34:56+09:00")"},
      // A trailing Z fraction is padded or cut to six digits before parsing.
      {"2024-05-01T12:34:56.7Z", R"("2024-05-01T12:34:56.7Z")"},
      {"2024-05-01T12:34:56.1234567Z", R"("2024-05-01T12:34:56.1234567Z")"},
      {"2024-05-01T12:34:56.123Z", R"("2024-05-01T12:34:56.123Z")"},
      {"2024-05-01T12:34:56.123456-00:30:15.500000",
       R"("2024-05-01T12:34:56.123456-00:30:15.500000")"},
      {"2024-05-01 12:34+09:00", R"("2024-05-01 12:34+09:00")"},
      {"2024-05-01T12+09:00", R"("2024-05-01T12+09:00")"},
      {"2024-05-01가12:00:00+09:00", R"("2024-05-01가12:00:00+09:00")"},
      {"2024-02-29T00:00:00Z", R"("2024-02-29T00:00:00Z")"},
      {"0001-01-01T00:00:00Z", R"("0001-01-01T00:00:00Z")"},
      {"9999-12-31T23:59:59.999999Z", R"("9999-12-31T23:59:59.999999Z")"},
      {"2024-05-01T12:00:00+23:59:59.999999", R"("2024-05-01T12:00:00+23:59:59.999999")"},
      {"2024-05-01T12:00:00-23:59", R"("2024-05-01T12:00:00-23:59")"},
  };
  for (const auto& c : cases) {
    // Wrapping the text in Json makes an accepted value come out with its quotes, so it cannot be
    // confused with the unquoted refusal message.
    EXPECT_EQ(outcome([&] { return common::Json(check_start_time(c.input)); }), c.expected)
        << c.input;
  }
}

TEST(StartTime, RefusesWithTheRuleThatFailsFirst) {
  // The order of the rules is text, then format, then time zone. A trailing line break is refused
  // as text, 49 digits are refused as text before anyone asks whether they are a time, and
  // "2024-05-01T" fails on format although it has no zone either. Fractions of one or four digits
  // fail with "+09:00", since padding is done for a trailing Z alone.
  const TimeCase cases[] = {
      {"", TEXT_REFUSED},
      {"   ", TEXT_REFUSED},
      {5, TEXT_REFUSED},
      {"2024-05-01T12:34:56Z\n", TEXT_REFUSED},
      {std::string(49, '1'), TEXT_REFUSED},
      {"2024-05-01T12:34:56", NO_ZONE},
      {"2024-05-01", NO_ZONE},
      {"2024-05-01T12:34:56.123", NO_ZONE},
      // "Z" becomes "+00:00", which then reads as a separator and a time.
      {"2024-05-01Z", NO_ZONE},
      {"2024-05-01T12:34:56z", unparsed("2024-05-01T12:34:56z")},
      {"2024-05-01T12:34:56.7+09:00", unparsed("2024-05-01T12:34:56.7+09:00")},
      {"2024-05-01T12:34:56.1234+09:00", unparsed("2024-05-01T12:34:56.1234+09:00")},
      {"2024-05-01T12:34:56.Z", unparsed("2024-05-01T12:34:56.Z")},
      {"2024-05-01T12:00:00+24:00", unparsed("2024-05-01T12:00:00+24:00")},
      {"2024-05-01T12:00:00-24:00", unparsed("2024-05-01T12:00:00-24:00")},
      {"2024-05-01T12:00:00+23:59:60", unparsed("2024-05-01T12:00:00+23:59:60")},
      {"2024-05-01T12:00:00+09:00:00.5", unparsed("2024-05-01T12:00:00+09:00:00.5")},
      {"2024-05-01T12:00:00+0900", unparsed("2024-05-01T12:00:00+0900")},
      {"2024-02-30T00:00:00Z", unparsed("2024-02-30T00:00:00Z")},
      {"2023-02-29T00:00:00Z", unparsed("2023-02-29T00:00:00Z")},
      {"0000-01-01T00:00:00Z", unparsed("0000-01-01T00:00:00Z")},
      {"2024-13-01T00:00:00Z", unparsed("2024-13-01T00:00:00Z")},
      {"2024-05-01T24:00:00Z", unparsed("2024-05-01T24:00:00Z")},
      {"2024-05-01T12:60:00Z", unparsed("2024-05-01T12:60:00Z")},
      {"2024-05-01T12:00:60Z", unparsed("2024-05-01T12:00:60Z")},
      {"2024-05-01T", unparsed("2024-05-01T")},
      {"2024-5-01T12:00:00Z", unparsed("2024-5-01T12:00:00Z")},
      {"2024-05-01T1２:00:00Z", unparsed("2024-05-01T1２:00:00Z")},
      {"2024-05-01T12:00:00Z junk", unparsed("2024-05-01T12:00:00Z junk")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome([&] { return common::Json(check_start_time(c.input)); }), c.expected)
        << c.input;
  }
}

TEST(StartTime, NormalisesOnlyForParsing) {
  // Each capital Z turns into "+00:00", also one in the middle, as "2024-05-01Z12:00Z" shows.
  // Before a trailing Z, the fraction .7 is padded to .700000 and .1234567 is cut to .123456,
  // where rounding would give .123457. A lowercase z leaves the text as it is, and an empty
  // fraction gets no digits, so the parser still refuses it.
  const std::pair<std::string, std::string> cases[] = {
      {"2024-05-01T12:34:56.7Z", "2024-05-01T12:34:56.700000+00:00"},
      {"2024-05-01T12:34:56.1234567Z", "2024-05-01T12:34:56.123456+00:00"},
      {"2024-05-01T12:34:56.123456Z", "2024-05-01T12:34:56.123456+00:00"},
      {"2024-05-01T12:34:56Z", "2024-05-01T12:34:56+00:00"},
      {"2024-05-01Z12:00Z", "2024-05-01+00:0012:00+00:00"},
      {"2024-05-01T12:34:56.5z", "2024-05-01T12:34:56.5z"},
      {"2024-05-01T12:34:56.Z", "2024-05-01T12:34:56.+00:00"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(normalise_start_time(input), expected) << input;
  }
}

}  // namespace
}  // namespace collector_metadata
