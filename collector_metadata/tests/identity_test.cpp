/*
 * Pins what capture() and manual_identity() accept, what they return and which message they refuse
 * with. Results and refusals are both compared as one text, so a single table can hold either
 * kind, and the order of keys is checked along with the values. Cases with two faults fix the
 * order in which the checks run.
 */
#include "collector_metadata/identity.h"

#include <gtest/gtest.h>

#include "metadata_test_helpers.h"

namespace collector_metadata {
namespace {

using testing::json;
using testing::outcome;
using testing::repeat;

const std::string HASH(64, 'a');
// The match IDs that captured() treats as collected unless a test passes its own; an item for any
// other ID is refused.
const std::vector<std::string> IDS = {"match.one", "match.two", "match.three"};

// The arguments are JSON text, not plain strings, so a case can put null, a number or an array in
// place of a field.
std::string profile(const std::string& nickname_json,
                    const std::string& provider_json = "\"kakao\"",
                    const std::string& hash_json = "\"" + HASH + "\"") {
  return R"({"nickname": )" + nickname_json + R"(, "provider": )" + provider_json +
         R"(, "profile_hash": )" + hash_json + "}";
}

// Must stay below HASH: constants of one file are initialised from top to bottom, and the default
// hash reads it.
const std::string GOOD_PROFILE = profile(R"(" 배그장인 ")");

// Both parts of a capture as one text.
std::string captured(const std::string& profile_json, const std::string& matches_json,
                     const std::vector<std::string>& ids = IDS) {
  return outcome([&] {
    Captured result = capture(json(profile_json), json(matches_json), ids);
    // The text "absent" marks an identity that was not returned at all, which a JSON null would
    // not tell apart from a null identity.
    return common::Json::array(
        {result.identity ? *result.identity : common::Json("absent"), result.ranks});
  });
}

// items(2) gives [{"matchId": "match.0"}, {"matchId": "match.1"}].
std::string items(int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += R"({"matchId": "match.)" + std::to_string(i) + R"("})";
  }
  return out + "]";
}

// Uses the same numbering as items(), so ids(n) covers every item of items(n).
std::vector<std::string> ids(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("match." + std::to_string(i));
  return out;
}

TEST(Capture, BuildsIdentityAndSnapshotsInItemOrder) {
  // The items name match.two before match.one, the reverse of IDS, so the expected result shows
  // that the item order is kept. Extra members such as "secret" must not appear in it.
  const std::string matches = R"([
    {"matchId": "match.two", "startTime": " 2024-05-01T12:34:56.7Z ", "map": "Erangel",
     "partyType": "squad", "leagueType": "competitive",
     "rankBeforeMatch": {"tier": "Gold", "subTier": 2}, "rankAfterMatch": {"tier": "Gold", "subTier": "1"},
     "rankPointsBeforeMatch": 1500.0, "rankPointsAfterMatch": 1525,
     "wasRankPointPlacementMatch": false, "wasRankPointFinalPlacementMatch": null, "secret": "x"},
    {"matchId": "match.one", "map": "", "partyType": 0}
  ])";
  const std::string profile_json = R"({"token": "never stored", "profile_hash": ")" + HASH +
                                   R"(", "provider": "steam", "nickname": " 배그장인 "})";
  // Also pins the conversions: 1500.0 becomes 1500, subTier 2 becomes "2", the empty map and
  // partyType 0 become null, and the nickname and start time lose their outer spaces.
  EXPECT_EQ(
      captured(profile_json, matches),
      R"([{"nickname": "배그장인", "provider": "steam", "profile_hash": ")" + HASH +
          R"(", "identity_source": "bridge_visible_profile"}, {"match.two": {)"
          R"("matchId": "match.two", "startTime": "2024-05-01T12:34:56.7Z", "map": "Erangel", )"
          R"("partyType": "squad", "leagueType": "competitive", )"
          R"("rankBeforeMatch": {"tier": "Gold", "subTier": "2"}, )"
          R"("rankAfterMatch": {"tier": "Gold", "subTier": "1"}, )"
          R"("rankPointsBeforeMatch": 1500, "rankPointsAfterMatch": 1525, )"
          R"("wasRankPointPlacementMatch": false, "wasRankPointFinalPlacementMatch": null}, )"
          R"("match.one": {"matchId": "match.one", "startTime": null, "map": null, )"
          R"("partyType": null, "leagueType": null, "rankBeforeMatch": null, )"
          R"("rankAfterMatch": null, "rankPointsBeforeMatch": null, )"
          R"("rankPointsAfterMatch": null, "wasRankPointPlacementMatch": null, )"
          R"("wasRankPointFinalPlacementMatch": null}}])");
}

TEST(Capture, WithoutProfile) {
  // Without a profile, an empty array, null and {} all count as no rank data. Anything with
  // content is refused, whatever its shape, because ranks need a collector to belong to.
  EXPECT_EQ(captured("null", "[]"), R"(["absent", {}])");
  EXPECT_EQ(captured("null", "null"), R"(["absent", {}])");
  EXPECT_EQ(captured("null", "{}"), R"(["absent", {}])");
  EXPECT_EQ(captured("null", R"([{"matchId": "match.one"}])"),
            "refused: 수집자 없이 티어만 연결할 수 없습니다.");
  EXPECT_EQ(captured("null", R"({"a": 1})"), "refused: 수집자 없이 티어만 연결할 수 없습니다.");
}

// The message is held without the "refused: " prefix, which the loop adds.
struct Refusal {
  std::string profile;
  std::string matches;
  std::string message;
};

TEST(Capture, RefusesAtTheFirstFailingCheck) {
  // The messages are spelled out here instead of taken from the code, so a change of wording fails
  // the test.
  const std::string PROFILE = "수집자 형식이 올바르지 않습니다.";
  const std::string TEXT = "수집자·티어 정보 형식을 확인하세요.";
  const std::string BRIDGE = "Bridge 수집자 식별 정보를 확인하세요.";
  // Also the message for rank data that is not an array: with a valid profile, both an object and
  // null get it.
  const std::string TOO_MANY = "경기별 티어 정보는 최대 50개까지 받습니다.";
  // One message covers an item that is no object, a missing or non-text ID, an ID that was not
  // collected, and an ID given twice.
  const std::string MATCH_ID = "티어와 수집할 경기 ID가 일치하지 않습니다.";
  const std::string PLACEMENT = "배치고사 정보가 올바르지 않습니다.";
  const std::string RANK = "티어 형식이 올바르지 않습니다.";
  const std::string POINTS = "RP 형식이 올바르지 않습니다.";
  const std::string NO_ZONE = "경기 시각에 시간대가 없습니다.";
  // Uses an ID from IDS, so the item passes the match ID check and the case reaches the field it
  // is about.
  const auto item = [](const std::string& members) {
    return R"([{"matchId": "match.one", )" + members + "}]";
  };
  // The double faults show the order. A bad nickname wins over a bad provider, and a bad profile
  // over rank data of 5. Within an item the start time comes first, then the placement flags, the
  // texts, the ranks and the points. With items(51) the count is checked before the IDs, since
  // match.0 is not in IDS either.
  const Refusal cases[] = {
      {R"("name")", "[]", PROFILE},
      {"[]", "[]", PROFILE},
      {"false", "[]", PROFILE},
      {"{}", "[]", TEXT},
      {profile(R"("name\n")"), "[]", TEXT},
      {profile("5"), "[]", TEXT},
      {profile("\"" + repeat("가", 65) + "\""), "[]", TEXT},
      {profile(R"("name\n")", R"("Kakao")"), "[]", TEXT},
      {profile(R"("name")", R"("Kakao")"), "[]", BRIDGE},
      {profile(R"("name")", "5"), "[]", BRIDGE},
      {profile(R"("name")", R"(["kakao"])"), "[]", BRIDGE},
      {profile(R"("name")", "null"), "[]", BRIDGE},
      {profile(R"("name")", R"("kakao")", "\"" + std::string(64, 'A') + "\""), "[]", BRIDGE},
      {profile(R"("name")", R"("kakao")", "\"" + std::string(63, 'a') + "\""), "[]", BRIDGE},
      {profile(R"("name")", R"("kakao")", "\"" + std::string(63, 'a') + "g\""), "[]", BRIDGE},
      {profile(R"("name")", R"("kakao")", "null"), "[]", BRIDGE},
      {profile(R"("name")", R"("Kakao")"), "5", BRIDGE},
      {GOOD_PROFILE, items(51), TOO_MANY},
      {GOOD_PROFILE, R"({"matchId": "match.one"})", TOO_MANY},
      {GOOD_PROFILE, "null", TOO_MANY},
      {GOOD_PROFILE, R"(["match.one"])", MATCH_ID},
      {GOOD_PROFILE, R"([{"matchId": "match.other"}])", MATCH_ID},
      {GOOD_PROFILE, R"([{"matchId": 1}])", MATCH_ID},
      {GOOD_PROFILE, R"([{}])", MATCH_ID},
      {GOOD_PROFILE, R"([{"matchId": "match.one"}, {"matchId": "match.one"}])", MATCH_ID},
      {GOOD_PROFILE, item(R"("startTime": "")"), TEXT},
      {GOOD_PROFILE, item(R"("startTime": false)"), TEXT},
      {GOOD_PROFILE, item(R"("startTime": "2024-05-01T12:00:00")"), NO_ZONE},
      {GOOD_PROFILE, item(R"("startTime": "", "wasRankPointPlacementMatch": 1)"), TEXT},
      {GOOD_PROFILE, item(R"("wasRankPointPlacementMatch": "true")"), PLACEMENT},
      {GOOD_PROFILE, item(R"("wasRankPointFinalPlacementMatch": 0)"), PLACEMENT},
      {GOOD_PROFILE, item(R"("map": 5, "wasRankPointFinalPlacementMatch": 1)"), PLACEMENT},
      {GOOD_PROFILE, item(R"("map": 5)"), TEXT},
      {GOOD_PROFILE, item("\"map\": \"" + repeat("m", 41) + "\""), TEXT},
      {GOOD_PROFILE, item("\"partyType\": \"" + repeat("p", 33) + "\""), TEXT},
      {GOOD_PROFILE, item("\"leagueType\": \"" + repeat("l", 33) + "\""), TEXT},
      {GOOD_PROFILE, item(R"("leagueType": ["x"], "rankBeforeMatch": "Gold")"), TEXT},
      {GOOD_PROFILE, item(R"("rankBeforeMatch": "Gold", "rankPointsBeforeMatch": -1)"), RANK},
      {GOOD_PROFILE, item(R"("rankAfterMatch": [], "rankPointsBeforeMatch": -1)"), RANK},
      {GOOD_PROFILE, item(R"("rankPointsBeforeMatch": true)"), POINTS},
      {GOOD_PROFILE, item(R"("rankPointsAfterMatch": 1000001)"), POINTS},
  };
  for (const auto& c : cases) {
    // The inputs are printed on failure, because the message alone does not tell which of the many
    // cases broke.
    EXPECT_EQ(captured(c.profile, c.matches), "refused: " + c.message)
        << c.profile << " / " << c.matches;
  }
}

TEST(Capture, FiftyItemsPassAndFiftyOneDoNot) {
  // Both calls get 51 collected IDs, so each item has a matching ID and the number of items is the
  // only thing that can cause the refusal.
  const auto fifty = capture(json(GOOD_PROFILE), json(items(50)), ids(51));
  EXPECT_EQ(fifty.ranks.size(), 50u);
  EXPECT_EQ(captured(GOOD_PROFILE, items(51), ids(51)),
            "refused: 경기별 티어 정보는 최대 50개까지 받습니다.");
}

TEST(Capture, IdsWithoutItemsHaveNoSnapshot) {
  // The result holds no null entries for the three IDs; ranks is an empty object, and looking up
  // an ID in it through member() gives null.
  const auto result = capture(json(GOOD_PROFILE), json("[]"), IDS);
  ASSERT_TRUE(result.identity.has_value());
  EXPECT_EQ((*result.identity)["nickname"], "배그장인");
  EXPECT_TRUE(result.ranks.is_object());
  EXPECT_TRUE(result.ranks.empty());
}

TEST(ManualIdentity, AbsentWhenNothingWasTyped) {
  // Falsy values of other kinds count as nothing typed, as does text made only of spaces,
  // including the ideographic space U+3000. The line feed and tab show that blankness is judged
  // before the rule against control characters.
  for (const char* blank :
       {"null", "\"\"", "\"   \"", "\"\\u3000\\n\\t\"", "false", "0", "[]", "{}"}) {
    EXPECT_FALSE(manual_identity(json(blank)).has_value()) << blank;
  }
}

TEST(ManualIdentity, BuildsOrRefuses) {
  // The limit is 64 code points: 64 syllables pass and 65 do not. The inputs 5, [1] and true are
  // refused, whereas their empty counterparts 0, [] and false count as absent in the test above. A
  // manual identity has a null hash, so record_key() falls back to its case-folded nickname.
  const std::pair<std::string, std::string> cases[] = {
      {R"(" 홍길동 ")", R"({"nickname": "홍길동", "provider": "unknown", "profile_hash": null, )"
                        R"("identity_source": "manual"})"},
      {"\"" + repeat("가", 64) + "\"",
       R"({"nickname": ")" + repeat("가", 64) +
           R"(", "provider": "unknown", "profile_hash": null, "identity_source": "manual"})"},
      {"\"" + repeat("가", 65) + "\"", "refused: 수집자·티어 정보 형식을 확인하세요."},
      {R"("a\nb")", "refused: 수집자·티어 정보 형식을 확인하세요."},
      {"5", "refused: 수집자·티어 정보 형식을 확인하세요."},
      {"[1]", "refused: 수집자·티어 정보 형식을 확인하세요."},
      {"true", "refused: 수집자·티어 정보 형식을 확인하세요."},
  };
  for (const auto& [input, expected] : cases) {
    // Dereferencing the result is possible because no input here is blank: the call either gives
    // an identity or throws first.
    EXPECT_EQ(outcome([&] { return *manual_identity(json(input)); }), expected) << input;
  }
}

}  // namespace
}  // namespace collector_metadata
