/*
 * Checks the rules that single record values must pass: text, rank, points and the emptiness test.
 * Inputs are mostly written as JSON text, parsed, handed to the rule and compared through outcome
 * as compact JSON or as a refusal message. The rules build on each other: a rank first asks
 * whether its tier is empty, then puts tier and subTier through the text rule, so a rank can fail
 * with the text rule's message.
 */
#include "collector_metadata/value_rules.h"

#include <gtest/gtest.h>

#include "metadata_test_helpers.h"

namespace collector_metadata {
namespace {

using testing::json;
using testing::outcome;
using testing::repeat;

using testing::TEXT_REFUSED;
const std::string RANK_REFUSED = "refused: 티어 형식이 올바르지 않습니다.";
const std::string POINTS_REFUSED = "refused: RP 형식이 올바르지 않습니다.";

// Keeping the input as JSON text lets a table tell 1500 from 1500.0 and a missing member from a
// null one.
struct RuleCase {
  std::string input;  // JSON text
  std::string expected;
};

TEST(TextRule, TrimsAndRefuses) {
  // Control characters are looked for before trimming: "name\n" is refused although trimming would
  // have removed the line break. Length is measured after trimming, so 64 letters with two spaces
  // on each side pass, while 65 letters do not. Inner spaces stay.
  const RuleCase cases[] = {
      {R"(" 닉네임 ")", R"("닉네임")"},
      {"\"\\u3000name\\u00a0\"", R"("name")"},
      // NEL is white space but not a refused control character.
      {"\"\\u0085name\"", R"("name")"},
      {R"("na me")", R"("na me")"},
      {R"("name\n")", TEXT_REFUSED},
      {R"("\tname")", TEXT_REFUSED},
      {R"("na\u001fme")", TEXT_REFUSED},
      {R"("name\u007f")", TEXT_REFUSED},
      {R"("")", TEXT_REFUSED},
      {R"("   ")", TEXT_REFUSED},
      {"5", TEXT_REFUSED},
      {"null", TEXT_REFUSED},
      {"true", TEXT_REFUSED},
      {R"(["a"])", TEXT_REFUSED},
      {"\"" + repeat("가", 64) + "\"", "\"" + repeat("가", 64) + "\""},
      {"\"  " + repeat("가", 64) + "  \"", "\"" + repeat("가", 64) + "\""},
      {"\"" + repeat("가", 65) + "\"", TEXT_REFUSED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome([&] { return common::Json(text(json(c.input))); }), c.expected) << c.input;
  }
}

TEST(TextRule, MaximumCountsCodePoints) {
  EXPECT_EQ(text(common::Json("123456789012"), 12), "123456789012");
  EXPECT_EQ(outcome([] { return common::Json(text(common::Json("1234567890123"), 12)); }),
            TEXT_REFUSED);
  // Three emoji take twelve bytes but count as three, so they just fit a maximum of 3.
  EXPECT_EQ(text(common::Json(repeat("\xF0\x9F\x98\x80", 3)), 3), repeat("\xF0\x9F\x98\x80", 3));
  // The byte FF can't occur in UTF-8, so the value is refused even though it is short enough.
  EXPECT_EQ(outcome([] { return common::Json(text(common::Json("a\xFF"), 12)); }), TEXT_REFUSED);
}

TEST(RankRule, BuildsRankObjects) {
  // An empty tier ends the check with null before subTier is looked at, which is why "bad\n"
  // passes there. A tier of blanks is not empty and so fails the text rule. An integer subTier
  // becomes its decimal text and then obeys the limit of 12: 1234567890123 has 13 digits and is
  // refused. The tier may have 32 characters. The result has tier first and drops other members.
  const RuleCase cases[] = {
      {"null", "null"},
      {R"("Gold")", RANK_REFUSED},
      {"5", RANK_REFUSED},
      {"[]", RANK_REFUSED},
      {"{}", "null"},
      {R"({"tier": "", "subTier": "1"})", "null"},
      {R"({"tier": 0, "subTier": "1"})", "null"},
      {R"({"tier": null, "subTier": "bad\n"})", "null"},
      {R"({"subTier": "1", "tier": " Gold "})", R"({"tier": "Gold", "subTier": "1"})"},
      {R"({"tier": "Gold", "subTier": " 3 "})", R"({"tier": "Gold", "subTier": "3"})"},
      {R"({"tier": "Gold", "subTier": 3})", R"({"tier": "Gold", "subTier": "3"})"},
      {R"({"tier": "Gold", "subTier": -2})", R"({"tier": "Gold", "subTier": "-2"})"},
      {R"({"tier": "Gold"})", R"({"tier": "Gold", "subTier": null})"},
      {R"({"tier": "Gold", "subTier": null, "extra": 1})", R"({"tier": "Gold", "subTier": null})"},
      {R"({"tier": "Gold", "subTier": ""})", TEXT_REFUSED},
      {R"({"tier": "Gold", "subTier": 1.5})", TEXT_REFUSED},
      {R"({"tier": "Gold", "subTier": true})", TEXT_REFUSED},
      {R"({"tier": "Gold", "subTier": 1234567890123})", TEXT_REFUSED},
      {R"({"tier": "Gold", "subTier": "123456789012"})",
       R"({"tier": "Gold", "subTier": "123456789012"})"},
      {R"({"tier": 5})", TEXT_REFUSED},
      {R"({"tier": "   "})", TEXT_REFUSED},
      {"{\"tier\": \"" + repeat("가", 32) + "\"}",
       "{\"tier\": \"" + repeat("가", 32) + "\", \"subTier\": null}"},
      {"{\"tier\": \"" + repeat("가", 33) + "\"}", TEXT_REFUSED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome([&] { return rank(json(c.input)); }), c.expected) << c.input;
  }
}

TEST(PointsRule, AcceptsWholeNumbersInRange) {
  // The range is 0 to 1000000, both ends included. A double counts if it has no fractional part
  // and comes back as an integer, so 1500.0 gives 1500, while -0.5 is refused and not rounded to
  // 0. Values beyond 64 bits, such as 1e300, must be refused and not wrap into the range. A
  // boolean is no number here.
  const RuleCase cases[] = {
      {"null", "null"},
      {"0", "0"},
      {"1500", "1500"},
      {"1500.0", "1500"},
      {"1000000", "1000000"},
      {"1000000.0", "1000000"},
      {"1000001", POINTS_REFUSED},
      {"1500.5", POINTS_REFUSED},
      {"-1", POINTS_REFUSED},
      {"-0.5", POINTS_REFUSED},
      {"1e300", POINTS_REFUSED},
      {"123456789012345678901234567890", POINTS_REFUSED},
      {"true", POINTS_REFUSED},
      {R"("1500")", POINTS_REFUSED},
      {"[]", POINTS_REFUSED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome([&] { return points(json(c.input)); }), c.expected) << c.input;
  }
}

TEST(EmptyTest, CoversEveryEmptyKind) {
  for (const char* empty : {"null", "false", "0", "0.0", "\"\"", "[]", "{}"}) {
    EXPECT_TRUE(is_empty(json(empty))) << empty;
  }
  // A blank string is full because nothing is trimmed, and a container counts by its number of
  // members, so an object holding one null is full too.
  for (const char* full : {"true", "1", "-1", "0.5", "\" \"", "[0]", "{\"a\": null}"}) {
    EXPECT_FALSE(is_empty(json(full))) << full;
  }
}

}  // namespace
}  // namespace collector_metadata
