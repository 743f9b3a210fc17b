/*
 * Checks how a match snapshot is turned into one rank status, and which statuses count as known.
 * The snapshots are small JSON texts, many of which satisfy several rules at once, so the expected
 * value shows which rule takes precedence.
 */
#include "rank_status.h"

#include <gtest/gtest.h>

#include "metadata_test_helpers.h"

namespace collector_metadata {
namespace {

using testing::json;

// An unranked tier wins over placement, placement over a recorded tier, and a tier over the league
// type. Placement holds only while the final flag isn't true; with both flags true and no tier the
// result is unavailable. Tiers ignore case but not a trailing space, and "competitive" must match
// exactly.
TEST(RankStatus, FirstMatchingRuleWins) {
  const std::pair<std::string, std::string> cases[] = {
      {"null", "unavailable"},
      {"{}", "unavailable"},
      {R"({"rankAfterMatch": {"tier": "UnRanked", "subTier": null},
           "wasRankPointPlacementMatch": true})",
       "unranked"},
      {R"({"rankAfterMatch": {"tier": "UNRANKED", "subTier": "1"}, "leagueType": "normal"})",
       "unranked"},
      // The Kelvin sign lower-cases to "k".
      {"{\"rankAfterMatch\": {\"tier\": \"UNRAN\u212aED\", \"subTier\": null}}", "unranked"},
      {R"({"rankAfterMatch": {"tier": "unranked ", "subTier": null}})", "recorded"},
      {R"({"wasRankPointPlacementMatch": true, "wasRankPointFinalPlacementMatch": false})",
       "placement"},
      {R"({"wasRankPointPlacementMatch": true, "wasRankPointFinalPlacementMatch": null,
           "rankAfterMatch": {"tier": "Gold", "subTier": "1"}})",
       "placement"},
      {R"({"wasRankPointPlacementMatch": true, "wasRankPointFinalPlacementMatch": true,
           "rankAfterMatch": {"tier": "Gold", "subTier": "1"}})",
       "recorded"},
      {R"({"wasRankPointPlacementMatch": true, "wasRankPointFinalPlacementMatch": true})",
       "unavailable"},
      {R"({"wasRankPointPlacementMatch": false, "rankAfterMatch": {"tier": "Gold", "subTier": null},
           "leagueType": "normal"})",
       "recorded"},
      {R"({"leagueType": "competitive"})", "unavailable"},
      {R"({"leagueType": "Competitive"})", "not_applicable"},
      {R"({"leagueType": "normal"})", "not_applicable"},
      {R"({"leagueType": null})", "unavailable"},
  };
  for (const auto& [snapshot, expected] : cases) {
    EXPECT_EQ(rank_status(json(snapshot)), expected) << snapshot;
  }
}

// Known statuses are those that state a rank result. The comparison is case-sensitive.
TEST(RankStatus, KnownStatuses) {
  for (const char* known : {"recorded", "unranked", "placement"}) {
    EXPECT_TRUE(is_known_status(known)) << known;
  }
  for (const char* other : {"not_applicable", "unavailable", "Recorded"}) {
    EXPECT_FALSE(is_known_status(other)) << other;
  }
  // A null status is accepted as input and isn't known.
  EXPECT_FALSE(is_known_status(nullptr));
}

}  // namespace
}  // namespace collector_metadata
