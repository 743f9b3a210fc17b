/*
 * Checks how landing rows and the replay are joined into the movement document.
 * collect_movement_paths finds a player's row by player_index, takes exit and landing from the
 * row, and cuts the recorded positions into the drop before the landing and the walk after it. The
 * tests build rows by hand, so a row can disagree with the replay and show which of the two wins.
 */
#include "collect_landings/movement_paths.h"

#include <gtest/gtest.h>

#include "collect_landings/replay_schema.h"
#include "replay_fixtures.h"

namespace collect_landings {
namespace {

using common::Json;
using testing::jumping_player;
using testing::make_replay;

// Takes Json for the numbers so that a test can pass texts, null or decimals where a whole number
// is expected.
Json landing_row(const Json& player_index, const Json& exit, const Json& landing, const Json& x,
                 const Json& y) {
  return {{"player_index", player_index},
          {"team_id", "row-team"},
          {"aircraft_exit_time_s", exit},
          {"landing_time_s", landing},
          {"x", x},
          {"y", y},
          {"method", "sustained_ground_speed"},
          {"confidence", "high"}};
}

// The jump is the position nearest to the exit at 100, which is 101 (1 s away) and not 90, but it
// is listed with the exit's time. 20.5 and 30.5 round to the even 20 and 30. 110 is left out
// because x 2000 is off the map, and the landing at 120 both ends drop_points and opens points.
TEST(MovementPaths, DocumentAndPlayerEntry) {
  const Json player = jumping_player(
      100, {{90, -5, 10}, {101, 20.5, 30.5}, {110, 2000, 40}, {120, 50, 60}, {130, 70, 80}},
      {{"n", "Kim"}, {"t", 3}});
  const Json document = collect_movement_paths(ReplayDocument(make_replay({player})), "match.m",
                                               {landing_row(0, 100, 120, 50, 60)});
  EXPECT_EQ(
      document.dump(),
      R"({"version":2,"match_id":"match.m","map_id":"Erangel_Main","map_width_cm":1000,)"
      R"("map_height_cm":1000,"position_note":"drop_points run from aircraft Leave to estimated )"
      R"(landing; points run from estimated landing to the last recorded Bridge 2D sample",)"
      R"("players":[{"player_index":0,"player_name":"Kim","team_id":3,"jump":{"time_s":100,)"
      R"("x_cm":20,"y_cm":30,"method":"nearest_position_to_aircraft_leave_event"},)"
      R"("landing":{"time_s":120,"x_cm":50,"y_cm":60,"method":"sustained_ground_speed",)"
      R"("confidence":"high"},"drop_points":[[101,20,30],[120,50,60]],)"
      R"("points":[[120,50,60],[130,70,80]]}]})");
}

// Player 1 has no row and is skipped; the rows come as 2, 0, 0 but the players as 0, 2. Whole
// numbers written as text count as numbers, "+1" too.
TEST(MovementPaths, PlayersWithoutARowAreLeftOutAndReplayOrderHolds) {
  const std::vector<Json> players(3, jumping_player(0, {{0, 1, 1}}));
  const Json document = collect_movement_paths(
      ReplayDocument(make_replay(players, 1.0, 1000, 1000, nullptr)), "match.m",
      {landing_row(2, 0, 0, 1, 1), landing_row(0, 0, 0, 9, 9),
       landing_row("0", "0", "0", "1", "+1")});
  ASSERT_EQ(document["players"].size(), 2u);
  EXPECT_EQ(document["players"][0]["player_index"], 0);
  EXPECT_EQ(document["players"][0]["landing"]["x_cm"], 1) << "the later row for a player wins";
  EXPECT_EQ(document["players"][1]["player_index"], 2);
  EXPECT_EQ(document["map_id"], "unknown");
  EXPECT_EQ(document["players"][1]["team_id"], "row-team");
  EXPECT_EQ(document["players"][1]["player_name"], "");
}

// The exit 100.7 is cut to 100, which is why 98 and 102 tie. With no usable position left,
// drop_points still gets its two ends, the jump at the exit, though it is off the map, and the
// row's landing; points keeps the landing alone.
TEST(MovementPaths, FallbacksWhenNoPositionLiesOnTheMap) {
  // Between exit and landing everything is off the map; after the landing too.
  const Json player =
      jumping_player(100, {{98, -10.5, 5}, {102, -10, 5}, {110, 1001, 5}, {125, 5, -3}});
  const Json entry = collect_movement_paths(ReplayDocument(make_replay({player})), "m",
                                            {landing_row(0, 100.7, 120, 7, 8)})["players"][0];
  EXPECT_EQ(entry["jump"]["time_s"], 100);
  EXPECT_EQ(entry["jump"]["x_cm"], -10)
      << "98 and 102 tie; the first (98) wins, -10.5 rounds to -10";
  EXPECT_EQ(entry["drop_points"], Json::parse("[[100, -10, 5], [120, 7, 8]]"));
  EXPECT_EQ(entry["points"], Json::parse("[[120, 7, 8]]"));
}

// Having the key "t" is what counts, not its value; the row's team is used when the key is absent.
TEST(MovementPaths, InfoTeamWinsOverTheRowEvenWhenNull) {
  const Json player = jumping_player(0, {{0, 1, 1}}, {{"t", nullptr}});
  const Json entry = collect_movement_paths(ReplayDocument(make_replay({player})), "m",
                                            {landing_row(0, 0, 0, 1, 1)})["players"][0];
  EXPECT_TRUE(entry["team_id"].is_null());
}

// A text must hold a whole number: "12.5" is refused, not cut to 12.
TEST(MovementPaths, BadLandingRowsFail) {
  const Json replay = make_replay({jumping_player(0, {{0, 1, 1}})});
  Json missing = landing_row(0, 0, 0, 1, 1);
  missing.erase("confidence");
  const struct {
    Json row;
    const char* message;
  } cases[] = {
      {missing, "착지 행에 confidence 값이 없습니다."},
      {landing_row(0, "12.5", 0, 1, 1), "착지 행의 aircraft_exit_time_s 값이 정수가 아닙니다."},
      {landing_row(0, 0, nullptr, 1, 1), "착지 행의 landing_time_s 값이 정수가 아닙니다."},
      {landing_row("zero", 0, 0, 1, 1), "착지 행의 player_index 값이 정수가 아닙니다."},
  };
  for (const auto& c : cases) {
    try {
      collect_movement_paths(ReplayDocument(replay), "m", {c.row});
      ADD_FAILURE() << c.message;
    } catch (const ReplayFormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  Json bad_positions = replay;
  // Leaves x empty while t and y keep one entry each, so the three lengths differ.
  bad_positions["p"][0]["p"]["x"] = Json::array();
  try {
    collect_movement_paths(ReplayDocument(bad_positions), "m", {landing_row(0, 0, 0, 1, 1)});
    ADD_FAILURE();
  } catch (const ReplayFormatError& e) {
    EXPECT_STREQ(e.what(), "positions의 t/x/y 길이가 다르거나 비어 있습니다.");
  }
}

}  // namespace
}  // namespace collect_landings
