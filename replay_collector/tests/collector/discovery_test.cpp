// The hand-over with the companion extension: receive and its refusals, the
// single-account discovery, the multi-account scan with its limits, the end
// of both waits and the per-account recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "common/json_write.h"
#include "index_copy.h"
#include "run_harness.h"

namespace replay_collector {
namespace {

using common::Json;
using run_harness::RunTest;
using Ids = std::vector<std::string>;

using run_harness::KEPT;
const std::string DISCOVERY_WAITING = "Bridge 연결 대기 · 로그인된 최근 경기 목록을 열어주세요.";
const std::string SCAN_WAITING =
    "열린 Bridge 경기 목록을 확인하는 중입니다. 로그인된 계정을 차례로 받습니다.";
const std::string NOTHING_RECEIVED =
    "경기 목록을 받지 못했습니다. 확장 기능 설치·로그인 상태를 확인하거나 경기 링크로 수집하세요.";
const std::string PROFILE_MISSING =
    "일부 프로필의 닉네임·티어를 받지 못했습니다. 해당 프로필의 확장 업데이트를 확인하세요.";

// The repeated digit fills the 64-character hash, which is what identifies an account. Calls with
// the same digit mean the same account even under another nickname.
Json profile(const std::string& nickname, char hash_digit) {
  return {
      {"nickname", nickname}, {"provider", "kakao"}, {"profile_hash", std::string(64, hash_digit)}};
}

// Only the ID varies; each item goes from Gold 2 to Gold 1 and from 1500 to 1525 points. The 1525
// is looked for later in the index entry.
Json rank_item(const std::string& match_id) {
  return {{"matchId", match_id},
          {"startTime", "2024-03-05T07:08:09+09:00"},
          {"leagueType", "competitive"},
          {"rankBeforeMatch", {{"tier", "Gold"}, {"subTier", "2"}}},
          {"rankAfterMatch", {{"tier", "Gold"}, {"subTier", "1"}}},
          {"rankPointsBeforeMatch", 1500},
          {"rankPointsAfterMatch", 1525}};
}

// "match.<prefix>-<n>" for n from `first` on.
Ids numbered(const std::string& prefix, int count, int first = 1) {
  Ids ids;
  for (int n = first; n < first + count; ++n)
    ids.push_back("match." + prefix + "-" + std::to_string(n));
  return ids;
}

class Discovery : public RunTest {
 protected:
  // Reads the current nonce on each call, so it fits only while a wait is pending. Tests that need
  // a wrong or used-up nonce call receive directly.
  bool hand_over(const Json& values, const Json& who = nullptr, const Json& ranks = nullptr) {
    return collector().receive(pending_nonce(), values, who, ranks);
  }
  Json state() { return collector().state(); }
};

TEST_F(Discovery, RefusedHandOversChangeNothing) {
  // No run has started, so there is no nonce at all. An empty string must not be taken as matching
  // that absence.
  EXPECT_FALSE(collector().receive("", Json{"match.a"}, nullptr, nullptr));
  collector().start(std::nullopt);
  const std::string nonce = pending_nonce();
  // The snapshot is taken only once the waiting line is logged. Otherwise the run itself could add
  // that line afterwards and make the final comparison differ.
  ASSERT_TRUE(logged(DISCOVERY_WAITING));
  const Json before = state();

  std::string other = nonce;
  // Changes one character in the middle and makes sure it really differs: an "a" becomes "b",
  // anything else becomes "a".
  other[10] = other[10] == 'a' ? 'b' : 'a';
  // Wrong nonces of several shapes: empty, one character short, one character changed, one too
  // long, all zeros, and one ending in a byte that is not ASCII.
  for (const std::string& wrong : {std::string(), nonce.substr(1), other, nonce + "0",
                                   std::string(48, '0'), nonce.substr(0, 47) + "\xff"}) {
    EXPECT_FALSE(collector().receive(wrong, Json{"match.a"}, nullptr, nullptr)) << wrong;
  }
  // One over the limit of 50 per hand-over. All 51 are the same ID, so the length is judged before
  // duplicates are merged.
  Json fifty_one = Json::array();
  for (int i = 0; i < 51; ++i) fifty_one.push_back("match.a");
  // Covers values that are not arrays, an empty array, a list that is too long, and malformed IDs.
  // One bad element refuses the whole list: the valid "match.a" beside 5 or "match a" is not
  // accepted on its own.
  for (const Json& values : {Json(nullptr), Json("match.a"), Json::object(), Json::array(),
                             fifty_one, Json{"match.a", 5}, Json{"match.a", "match a"},
                             Json{"match."}, Json{"https://x/match.a"}}) {
    EXPECT_FALSE(collector().receive(nonce, values, nullptr, nullptr)) << values;
  }
  EXPECT_EQ(state(), before);
  // Refusals do not use up the nonce, so the extension can still deliver a correct list.
  EXPECT_EQ(pending_nonce(), nonce);
  collector().stop();
}

TEST_F(Discovery, RefusedProfileLeavesTheDiscoveryPending) {
  collector().start(std::nullopt);
  const std::string nonce = pending_nonce();
  try {
    // Rank data without a profile has nobody to belong to. Unlike a wrong nonce or a bad list,
    // which return false, this throws a ValidationError.
    hand_over(Json{"match.a"}, nullptr, Json{rank_item("match.a")});
    ADD_FAILURE() << "accepted";
  } catch (const common::ValidationError& refusal) {
    EXPECT_EQ(std::string(refusal.what()), "수집자 없이 티어만 연결할 수 없습니다.");
  }
  // The exception must leave the discovery as it was. The same nonce then accepts a complete
  // hand-over and the run finishes normally.
  EXPECT_EQ(pending_nonce(), nonce);
  EXPECT_EQ(phase(), "connecting");
  EXPECT_TRUE(hand_over(Json{"match.a"}, profile("하나", 'a'), Json{rank_item("match.a")}));
  ASSERT_TRUE(idle());
  EXPECT_EQ(phase(), "done");
}

TEST_F(Discovery, OneHandOverEndsTheWaitAndTheRunDownloadsAtOnce) {
  collector().start(std::nullopt);
  ASSERT_TRUE(logged(DISCOVERY_WAITING));
  const std::string nonce = pending_nonce();
  // match.a appears twice but is downloaded once: the three values become two IDs, which gives the
  // "new" and "matches" counts of 2 below.
  EXPECT_TRUE(collector().receive(nonce, Json{"match.a", "match.b", "match.a"},
                                  profile("하나", 'a'), Json{rank_item("match.a")}));
  // The wait ends without the clock moving; a second hand-over finds no nonce.
  EXPECT_FALSE(collector().receive(nonce, Json{"match.c"}, profile("하나", 'a'), nullptr));
  ASSERT_TRUE(idle());

  EXPECT_EQ(logs(), (std::vector<std::string>{
                        DISCOVERY_WAITING,
                        "수집자 하나 · 경기 통계 1개 보관 · 조회되지 않은 티어는 미확인",
                        "다운로드 중 · match.a",
                        saved_line("match.a"),
                        "다운로드 중 · match.b",
                        saved_line("match.b"),
                        "수집 완료 · 신규 2 · 중복 0 · 실패 0" + KEPT,
                    }));
  const Json result = state()["last_result"];
  // Comparing the text also fixes the order of the keys. "profiles" stays 0 and the account list
  // empty although a profile was handed over, because a single-account discovery does not fill
  // these scan fields.
  EXPECT_EQ(common::to_compact(result),
            R"({"new": 2, "duplicates": 0, "failed": 0, "profiles": 0, "detected_accounts": [], )"
            R"("matches": 2, "match_ids": ["match.a", "match.b"]})");
  // Both matches are linked to the account, but only match.a came with a rank item, so match.b is
  // marked unavailable instead of being left out.
  EXPECT_EQ(collector().rank_records_for("match.a")[0]["rank_status"], "recorded");
  EXPECT_EQ(collector().rank_records_for("match.b")[0]["rank_status"], "unavailable");
  EXPECT_EQ(test::index_copy(collector()).at("match.a")["collectors"][0]["rp_after"], 1525);
}

TEST_F(Discovery, DiscoveryWithoutHandOverNeedsSetup) {
  collector().start(std::nullopt, 0.02);
  ASSERT_TRUE(idle());
  const Json after = state();
  EXPECT_EQ(after["phase"], "needs_setup");
  EXPECT_EQ(after["logs"], Json({DISCOVERY_WAITING, NOTHING_RECEIVED}));
  // A wait that runs out with nothing received produces no result at all, unlike a stopped one,
  // which reports a result full of zeros.
  EXPECT_EQ(after["last_result"], nullptr);
  EXPECT_EQ(after["waiting"], false);
  EXPECT_EQ(after["scan_seconds_left"], 0);
}

TEST_F(Discovery, StopDuringTheWaitWithNothingHandedOver) {
  collector().start(std::nullopt);
  ASSERT_TRUE(logged(DISCOVERY_WAITING));
  collector().stop();
  ASSERT_TRUE(idle());
  const Json after = state();
  EXPECT_EQ(after["phase"], "cancelled");
  // No recording line: a stopped run records nobody.
  EXPECT_EQ(after["logs"], Json({DISCOVERY_WAITING, "중지됨 · 신규 0 · 중복 0 · 실패 0" + KEPT}));
  // Stopping counts as an ended run, so there is a result object, with zero counts and empty
  // lists.
  EXPECT_EQ(common::to_compact(after["last_result"]),
            R"({"new": 0, "duplicates": 0, "failed": 0, "profiles": 0, "detected_accounts": [], )"
            R"("matches": 0, "match_ids": []})");
  EXPECT_TRUE(bridge.requested().empty());
}

using Scan = Discovery;

TEST_F(Scan, GathersAccountsUntilTheWindowEndsThenRecordsEach) {
  collector().start(std::nullopt, SCAN_SECONDS, "", true);
  EXPECT_EQ(state()["scan_seconds_left"], 75);
  ASSERT_TRUE(logged(SCAN_WAITING));

  EXPECT_TRUE(hand_over(Json{"match.a-1", "match.a-2", "match.a-3"}, profile("하나", 'a'),
                        Json{rank_item("match.a-1")}));
  // Both accounts played match.a-1.
  EXPECT_TRUE(
      hand_over(Json{"match.b-1", "match.a-1"}, profile("둘", 'b'), Json{rank_item("match.a-1")}));
  // match.a-3 is already known and match.a-4 is new, so the account grows from 3 to 4 and an
  // update line is logged.
  EXPECT_TRUE(hand_over(Json{"match.a-3", "match.a-4"}, profile("하나", 'a'),
                        Json{rank_item("match.a-4")}));
  // Adds nothing new to the account. The hand-over is accepted but writes no log line.
  EXPECT_TRUE(hand_over(Json{"match.a-1"}, profile("하나", 'a')));
  // Without a profile there is no hash to match on. The same list sent twice stays one unnamed
  // account, while the different list after it opens a second one. That makes four accounts in
  // all.
  EXPECT_TRUE(hand_over(Json{"match.l-1"}));
  EXPECT_TRUE(hand_over(Json{"match.l-1"}));
  EXPECT_TRUE(hand_over(Json{"match.l-2"}));
  EXPECT_EQ(logs(), (std::vector<std::string>{
                        SCAN_WAITING, "계정 감지 · 하나 · 3경기", "계정 감지 · 둘 · 2경기",
                        "계정 목록 갱신 · 하나 · 4경기", "계정 감지 · 이름 미확인 · 1경기",
                        "계정 감지 · 이름 미확인 · 1경기"}));

  // Hand-overs do not end the scan: it lasts its window.
  Json at_first_fetch;
  // Captures the state from inside the first download, the only moment that shows what was
  // recorded before any file was fetched. It must be set before the window ends, and match.a-1 is
  // first in the queue.
  bridge.answer("match.a-1", [&](const std::string& id) {
    at_first_fetch = state();
    return run_harness::replay_response(id);
  });
  // 75 minus 30.4 leaves 44.6, which the state shows as 44.
  clock.advance(30.4);
  Json during = state();
  EXPECT_EQ(during["phase"], "connecting");
  EXPECT_EQ(during["waiting"], true);
  EXPECT_EQ(during["scan_seconds_left"], 44);
  EXPECT_EQ(during["profiles"], 4);
  const Json accounts = common::parse_json(
      R"([{"nickname": "하나", "matches": 4}, {"nickname": "둘", "matches": 2},
          {"nickname": "이름 미확인", "matches": 1}, {"nickname": "이름 미확인", "matches": 1}])");
  EXPECT_EQ(during["detected_accounts"], accounts);

  ASSERT_TRUE(end_scan_window());
  ASSERT_TRUE(idle());
  // IDs are queued in the order they first arrived, across accounts: match.a-4 came after the
  // second account's hand-over, so it follows match.b-1 instead of joining the first account's
  // block.
  const Ids all{"match.a-1", "match.a-2", "match.a-3", "match.b-1",
                "match.a-4", "match.l-1", "match.l-2"};
  EXPECT_EQ(bridge.requested(), all);
  const std::vector<std::string> lines = logs();
  // The first six lines are the scan lines checked above. The next four record the accounts, one
  // line each: two with rank data (match.a-1 and match.a-4, then match.a-1) and two without a
  // profile. The download follows.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 11),
            (std::vector<std::string>{"수집자 하나 · 티어 정보 2개 보관",
                                      "수집자 둘 · 티어 정보 1개 보관", PROFILE_MISSING,
                                      PROFILE_MISSING, "다운로드 중 · match.a-1"}));
  EXPECT_EQ(lines.back(), "수집 완료 · 신규 7 · 중복 0 · 실패 0" + KEPT);
  // Each account's records are in the snapshot before the first download.
  EXPECT_EQ(at_first_fetch["collector_records"].size(), 6u);
  // This list does not follow hand-over order: the account received second comes first.
  EXPECT_EQ(at_first_fetch["known_accounts"], Json({"둘", "하나"}));
  const Json result = state()["last_result"];
  EXPECT_EQ(result["profiles"], 4);
  EXPECT_EQ(result["detected_accounts"], accounts);
  EXPECT_EQ(result["match_ids"], Json(all));

  const Json shared = collector().rank_records_for("match.a-1");
  // A match played by both accounts keeps one record for each, in hand-over order.
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0]["nickname"], "하나");
  EXPECT_EQ(shared[1]["nickname"], "둘");
  EXPECT_EQ(collector().rank_records_for("match.a-4")[0]["rank_status"], "recorded");
  EXPECT_EQ(collector().rank_records_for("match.l-1").size(), 0u);
}

TEST_F(Scan, AccountAndListLimits) {
  collector().start(std::nullopt, SCAN_SECONDS, "", true);
  ASSERT_TRUE(logged(SCAN_WAITING));
  // Two lists of the greatest allowed length, x-1 to x-50 and x-51 to x-100, bring one account
  // exactly to its limit of 100.
  const Ids first = numbered("x", 50);
  const Ids second = numbered("x", 50, 51);
  EXPECT_TRUE(hand_over(Json(first), profile("하나", 'a')));
  EXPECT_TRUE(hand_over(Json(second), profile("하나", 'a')));
  EXPECT_EQ(logs().back(), "계정 목록 갱신 · 하나 · 100경기");
  const Json at_limit = state();
  // One more ID for the same account is refused, also among known ones.
  EXPECT_FALSE(hand_over(Json{"match.x-1", "match.x-101"}, profile("하나", 'a')));
  EXPECT_EQ(state(), at_limit);
  // The hash is the same as before, so this renames the account instead of adding one. match.x-7
  // is already known, which is why a full account still accepts it.
  EXPECT_TRUE(hand_over(Json{"match.x-7"}, profile("다른 이름", 'a')));
  EXPECT_EQ(state()["detected_accounts"][0], Json({{"nickname", "다른 이름"}, {"matches", 100}}));

  // Nine more hashes, "1" to "9", next to the existing "a" make ten accounts, the most a scan
  // takes.
  for (char digit = '1'; digit <= '9'; ++digit) {
    EXPECT_TRUE(
        hand_over(Json{std::string("match.y-") + digit}, profile(std::string(1, digit), digit)));
  }
  const Json ten = state();
  EXPECT_EQ(ten["detected_accounts"].size(), 10u);
  // An eleventh account is refused with or without a profile, and the state stays as it was.
  EXPECT_FALSE(hand_over(Json{"match.z-1"}, profile("열하나", '0')));
  EXPECT_FALSE(hand_over(Json{"match.z-2"}));
  EXPECT_EQ(state(), ten);
  // Known accounts still extend their lists.
  EXPECT_TRUE(hand_over(Json{"match.y-1", "match.y-11"}, profile("1", '1')));

  collector().stop();
  ASSERT_TRUE(idle());
  // The nonce is gone after the stop, so this checks again that an empty one does not match.
  EXPECT_FALSE(collector().receive("", Json{"match.q"}, nullptr, nullptr));
  const Json after = state();
  EXPECT_EQ(after["phase"], "cancelled");
  EXPECT_EQ(after["message"], "중지됨 · 신규 0 · 중복 0 · 실패 0" + KEPT);
  // 100 from the first account, 9 from the others and 1 from the extension to match.y-11. The
  // refused IDs are not counted, and the total is reported although nothing was downloaded.
  EXPECT_EQ(after["last_result"]["matches"], 110);
  EXPECT_EQ(after["last_result"]["profiles"], 10);
  EXPECT_TRUE(bridge.requested().empty());
}

TEST_F(Scan, EmptyRankDataCountsAsNone) {
  collector().start(std::nullopt, SCAN_SECONDS, "", true);
  const Json empties[] = {Json(nullptr), Json(false),   Json(0),
                          Json(""),      Json::array(), Json::object()};
  int n = 0;
  for (const Json& empty : empties) {
    // No profile is given, so real rank data would throw here. Each empty form passes as "no rank
    // data", and the six different IDs give six unnamed accounts.
    EXPECT_TRUE(hand_over(Json{"match.e-" + std::to_string(++n)}, nullptr, empty)) << empty;
  }
  EXPECT_EQ(state()["detected_accounts"].size(), 6u);
  collector().stop();
}

TEST_F(Scan, WindowWithoutHandOverNeedsSetup) {
  collector().start(std::nullopt, SCAN_SECONDS, "", true);
  // An empty scan has to end like an empty discovery: needs_setup, the same closing message and no
  // result.
  ASSERT_TRUE(end_scan_window());
  ASSERT_TRUE(idle());
  const Json after = state();
  EXPECT_EQ(after["phase"], "needs_setup");
  EXPECT_EQ(after["message"], NOTHING_RECEIVED);
  EXPECT_EQ(after["logs"], Json({SCAN_WAITING, NOTHING_RECEIVED}));
  EXPECT_EQ(after["last_result"], nullptr);
  EXPECT_EQ(after["waiting"], false);
}

}  // namespace
}  // namespace replay_collector
