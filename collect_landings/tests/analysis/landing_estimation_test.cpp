/*
 * Pins the rules that turn recorded positions into a landing, and then the rows and failure
 * messages built from it. The first tests hand small tracks straight to estimate_landing, where
 * the time and the method together tell whether speeds proved the landing or the time fallback
 * chose it. The later ones wrap players in a whole replay and go through collect_landings, which
 * adds scaling, rounding, the map bounds check and the label of the player at fault.
 */
#include "collect_landings/landing_estimation.h"

#include <gtest/gtest.h>

#include "collect_landings/replay_schema.h"
#include "replay_fixtures.h"

namespace collect_landings {
namespace {

using common::Json;
using testing::jumping_player;
using testing::make_replay;

// A track along x from `start`: each step moves `dt` seconds and `cm`
// centimetres (speed = cm / 100 / dt). A step of dt 0 jumps to x = cm.
std::vector<PlayerPosition> track(std::int64_t start,
                                  const std::vector<std::pair<int, double>>& steps) {
  std::vector<PlayerPosition> positions = {{start, 0.0, 0.0}};
  for (const auto& [dt, cm] : steps) {
    // A reference into the vector: the new position is built from it before push_back can move the
    // elements, so it must not be read after the push.
    const PlayerPosition& last = positions.back();
    positions.push_back({last.time + dt, dt == 0 ? cm : last.x_cm + cm, 0.0});
  }
  return positions;
}

// Speeds in the cases are worked out from the steps. In "upper middle of 5.0 and 8.0", 2000 cm in
// 1 s is 20 m/s and sets the flight flag, 5500 cm in 11 s is 5.0 m/s and ends at 112, 800 cm in 1
// s is 8.0 m/s and ends at 113. The window of 112 is then {5.0, 8.0}, whose upper middle is just
// within the limit.
TEST(EstimateLanding, SegmentAndWindowRules) {
  const std::int64_t exit = 100;
  const struct {
    const char* name;
    std::int64_t start;
    // The closing {30, 100} step of some cases ends more than 20 s after the others, so it stays
    // out of their windows, and it moves the fallback's answer away from 112.
    std::vector<std::pair<int, double>> steps;
    std::int64_t landing_time;
    // Decides method and confidence together: a landing proved by speed is high, one from the
    // fallback is low.
    bool high;
  } cases[] = {
      {"flight segment ending at the exit counts for nothing",
       90,
       {{10, 50000}, {12, 2400}, {1, 200}, {1, 200}},
       114,
       false},
      {"flight segment ending after the exit sets the flag",
       91,
       {{10, 50000}, {11, 2200}, {1, 200}, {1, 200}},
       112,
       true},
      {"a segment ending exit + 11 only sets the flag",
       100,
       {{1, 200}, {10, 20000}, {1, 200}, {1, 200}},
       112,
       true},
      {"15.0 m/s is flight speed", 100, {{1, 1500}, {11, 2200}, {1, 200}}, 112, true},
      {"14.9 m/s is not", 100, {{1, 1490}, {11, 2200}, {1, 200}}, 113, false},
      {"upper middle of 5.0 and 8.0 passes",
       100,
       {{1, 2000}, {11, 5500}, {1, 800}, {30, 100}},
       112,
       true},
      {"upper middle of 5.0 and 8.5 fails",
       100,
       {{1, 2000}, {11, 5500}, {1, 850}, {30, 100}},
       143,
       false},
      {"2.0, 3.0 and 13.0 pass",
       100,
       {{1, 2000}, {11, 2200}, {1, 300}, {1, 1300}, {30, 100}},
       112,
       true},
      {"2.0, 3.0 and 13.1 fail",
       100,
       {{1, 2000}, {11, 2200}, {1, 300}, {1, 1310}, {30, 100}},
       144,
       false},
      {"a segment ending 20 s after the current one is in its window",
       100,
       {{1, 2000}, {11, 2200}, {20, 4000}},
       112,
       true},
      {"one ending 21 s after is not", 100, {{1, 2000}, {11, 2200}, {21, 4200}}, 133, false},
      {"a window of one speed proves nothing: the last segment",
       100,
       {{1, 2000}, {11, 2200}},
       112,
       false},
      {"never at flight speed", 100, {{20, 2000}, {1, 100}, {1, 100}, {1, 100}}, 123, false},
      {"a window holds four segments, the fifth is not read",
       100,
       {{1, 2000}, {11, 200}, {1, 200}, {1, 200}, {1, 200}, {1, 2000}},
       112,
       true},
      {"upper middle of four is the third: 1, 2, 8 and 9 pass",
       100,
       {{1, 2000}, {11, 1100}, {1, 200}, {1, 800}, {1, 900}, {30, 100}},
       112,
       true},
      {"1, 2, 8.5 and 9 fail",
       100,
       {{1, 2000}, {11, 1100}, {1, 200}, {1, 850}, {1, 900}, {30, 100}},
       145,
       false},
  };
  for (const auto& c : cases) {
    const auto positions = track(c.start, c.steps);
    const LandingEstimate landing = estimate_landing(positions, exit);
    // The fallback aims at exit + 45 = 145. No track runs past 145, so each low case expects its
    // last position, such as 143 when the window {5.0, 8.5} fails.
    EXPECT_EQ(landing.position.time, c.landing_time) << c.name;
    EXPECT_EQ(landing.method, c.high ? METHOD_SUSTAINED_GROUND_SPEED : METHOD_TIME_FALLBACK)
        << c.name;
    EXPECT_EQ(landing.confidence, c.high ? CONFIDENCE_HIGH : CONFIDENCE_LOW) << c.name;
  }
}

// 101 -> 112 covers 15400 cm in 11 s, 14 m/s: below flight speed, yet too fast for a landing at
// 112. Joining the first 112 to 113 instead would give 828 m/s.
TEST(EstimateLanding, PositionsWithTheSameTimeMakeNoSegment) {
  // 112 -> 112 is no segment; the next segment joins the second 112 (x 100000)
  // to 113 at walking speed, so the landing is at 113.
  const std::vector<PlayerPosition> positions = {{100, 0, 0},      {101, 2000, 0},
                                                 {112, 17400, 0},  {112, 100000, 0},
                                                 {113, 100200, 0}, {114, 100400, 0}};
  const LandingEstimate landing = estimate_landing(positions, 100);
  EXPECT_EQ(landing.method, METHOD_SUSTAINED_GROUND_SPEED);
  EXPECT_EQ(landing.position.time, 113);
  EXPECT_EQ(landing.position.x_cm, 100200);
}

// The window of 112 is {2.0, 3.0} m/s. Without the second speed it would prove nothing, and the
// fallback would pick 112 as well, so the method is what tells the two outcomes apart.
TEST(EstimateLanding, ALaterListedSegmentThatEndsEarlierBelongsToTheWindow) {
  // After 112 the times go back: 112 -> 90 makes no segment, 90 -> 91 does,
  // and ends 21 s before the current one, so it joins the window of 112.
  const std::vector<PlayerPosition> positions = {
      {100, 0, 0}, {101, 2000, 0}, {112, 4200, 0}, {90, 50000, 0}, {91, 50300, 0}};
  const LandingEstimate landing = estimate_landing(positions, 100);
  EXPECT_EQ(landing.method, METHOD_SUSTAINED_GROUND_SPEED);
  EXPECT_EQ(landing.position.time, 112);
}

// With the exit at 100 the target is 145, and 140 and 150 both lie 5 s from it. Swapping their
// order swaps the answer, which x_cm identifies.
TEST(EstimateLanding, FallbackTakesThePositionNearestToExitPlus45FirstOnATie) {
  EXPECT_EQ(estimate_landing({{100, 0, 0}, {140, 1, 0}, {150, 2, 0}}, 100).position.x_cm, 1);
  EXPECT_EQ(estimate_landing({{100, 0, 0}, {150, 2, 0}, {140, 1, 0}}, 100).position.x_cm, 2);
  // A single position is taken even though its time, 7, lies before the exit.
  const LandingEstimate single = estimate_landing({{7, 3, 4}}, 100);
  EXPECT_EQ(single.position.x_cm, 3);
  EXPECT_EQ(single.method, METHOD_TIME_FALLBACK);
  EXPECT_EQ(single.confidence, CONFIDENCE_LOW);
}

// A replay whose player lands (by the fallback) at its only position.
Json replay_landing_at(double x, double y, const Json& info = nullptr) {
  // Three players that land without trouble come first, so the one under test has index 3, the
  // number its row and its failure message show.
  std::vector<Json> players(3, jumping_player(0, {{0, 10, 10}}));
  players.push_back(jumping_player(0, {{0, x, y}}, info));
  return make_replay(players, 1.0, 1000, 1000);
}

// A half goes to the even neighbour: 12.5 to 12, 13.5 to 14. The bounds apply to the rounded
// value, so -0.5 becomes 0 and 1000.5 becomes 1000, both on the map, and y 999.5 lands on the far
// edge.
TEST(CollectLandings, RoundsHalvesToEvenAndKeepsBothMapEdges) {
  const struct {
    double x_cm;
    std::int64_t x;
  } cases[] = {{-0.4, 0}, {-0.5, 0},      {12.5, 12},    {13.5, 14},
               {0.0, 0},  {1000.0, 1000}, {1000.5, 1000}};
  for (const auto& c : cases) {
    const auto rows = collect_landings(ReplayDocument(replay_landing_at(c.x_cm, 999.5)), "match.a");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3]["x"], c.x) << c.x_cm;
    EXPECT_EQ(rows[3]["y"], 1000) << c.x_cm;
  }
}

// A name that is present is the label, even an empty one. Without a name the label is "player_3"
// for a missing Leave event but the bare index "3" for a landing off the map. The first player
// that fails in replay order is reported, so Kim comes before the nameless player after him.
TEST(CollectLandings, FailureMessagesLabelThePlayer) {
  const Json no_leave = testing::make_player({{0, 1, 1}}, {{5, 0}});
  const Json no_leave_named = testing::make_player({{0, 1, 1}}, {}, {{"n", "Kim"}});
  const Json no_leave_empty_name = testing::make_player({{0, 1, 1}}, {}, {{"n", ""}});
  const Json ok = jumping_player(0, {{0, 10, 10}});
  const struct {
    Json replay;
    const char* message;
  } cases[] = {
      {make_replay({ok, ok, ok, no_leave}), "player_3: 수송기 Leave 이벤트가 없습니다."},
      {make_replay({ok, no_leave_named, no_leave}), "Kim: 수송기 Leave 이벤트가 없습니다."},
      {make_replay({no_leave_empty_name}), ": 수송기 Leave 이벤트가 없습니다."},
      {make_replay({ok, Json::array()}), "player_1: 플레이어 항목이 객체가 아닙니다."},
      {replay_landing_at(-0.6, 500), "3: 지도 밖 착지 좌표 (-1, 500)"},
      {replay_landing_at(1000.6, 500), "3: 지도 밖 착지 좌표 (1001, 500)"},
      {replay_landing_at(5, 1000.6, {{"n", "Lee"}}), "Lee: 지도 밖 착지 좌표 (5, 1001)"},
      {replay_landing_at(5, 1e20), "3: 지도 밖 착지 좌표 (5, 100000000000000000000)"},
  };
  for (const auto& c : cases) {
    try {
      collect_landings(ReplayDocument(c.replay), "match.a");
      // Reached when nothing was thrown; the expected message names the case.
      ADD_FAILURE() << c.message;
    } catch (const ReplayFormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The dump fixes the order of the keys and the kinds of the values: team 7 stays a number. The
// scale 2.0 turns 100, 200 into 200, 400, and an exit at 10.9 is cut to 10, not rounded. A player
// without info gets empty texts, the team included.
TEST(CollectLandings, RowsCarryInfoAndMapAsGiven) {
  const Json info = {{"n", "김철수"}, {"c", "CLAN"}, {"t", 7}};
  const std::vector<Json> players = {jumping_player(10, {{0, 100, 200}}, info),
                                     jumping_player(10.9, {{55, 3, 4}})};
  const auto rows = collect_landings(ReplayDocument(make_replay(players, 2.0)), "match.xyz");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(
      rows[0].dump(),
      R"({"match_id":"match.xyz","map_id":"Erangel_Main","player_index":0,"player_name":"김철수",)"
      R"("clan_tag":"CLAN","team_id":7,"aircraft_exit_time_s":10,"landing_time_s":0,"x":200,)"
      R"("y":400,"method":"time_fallback_exit_plus_45s","confidence":"low"})");
  EXPECT_EQ(rows[1]["player_name"], "");
  EXPECT_EQ(rows[1]["clan_tag"], "");
  EXPECT_EQ(rows[1]["team_id"], "");
  EXPECT_EQ(rows[1]["aircraft_exit_time_s"], 10);

  const auto unknown =
      collect_landings(ReplayDocument(make_replay(players, 1.0, 1000, 1000, nullptr)), "m");
  EXPECT_EQ(unknown[0]["map_id"], "unknown");
}

// A fault in the replay's structure belongs to no player, so its message carries no label.
TEST(CollectLandings, SchemaFailuresPassThroughUnchanged) {
  Json replay = make_replay({});
  replay["p"] = Json::object();
  try {
    collect_landings(ReplayDocument(replay), "match.a");
    ADD_FAILURE();
  } catch (const ReplayFormatError& e) {
    EXPECT_STREQ(e.what(), "p(플레이어)가 배열이 아닙니다.");
  }
}

}  // namespace
}  // namespace collect_landings
