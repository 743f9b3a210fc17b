/*
 * Feeds small JSON players to the functions that read a player's samples and checks the results or
 * the exact error text. Leave events are read straight from the player object, while positions go
 * through a ReplayDocument built around one player and come out with whole-number times and scaled
 * coordinates. The nearest-position search runs on hand-made lists and needs no replay.
 */
#include "collect_landings/player_samples.h"

#include <gtest/gtest.h>

#include "collect_landings/replay_schema.h"

namespace collect_landings {
namespace {

using common::Json;
using common::parse_json;

// An entry counts as a leave when its e value is the number 1, so 1.0 matches and the text "1"
// does not. In the first case the 0 at time 5 is passed over and 100.9 becomes 100; -3.9 becomes
// -3, where rounding down would give -4.
TEST(FirstAircraftLeave, TakesTheFirstLeaveTruncatedTowardZero) {
  const struct {
    const char* events;
    std::int64_t exit_time;
  } cases[] = {
      {R"({"t": [5, 100.9, 130.2], "e": [0, 1, 1]})", 100},
      {R"({"t": [-0.7, 3], "e": [1, 1]})", 0},
      {R"({"t": [-3.9], "e": [1]})", -3},
      {R"({"t": [7, 8], "e": [1.0, 1]})", 7},
      {R"({"t": [7, 8], "e": ["1", 1]})", 8},
      {R"({"t": [12345678901], "e": [1]})", 12345678901},
  };
  for (const auto& c : cases) {
    const Json player = {{"v", parse_json(c.events)}};
    EXPECT_EQ(first_aircraft_leave(player), c.exit_time) << c.events;
  }
}

// A missing or null v reads as no leave, but a missing t beside one e is a length mismatch.
TEST(FirstAircraftLeave, FailsWithoutALeaveOrWithUnequalArrays) {
  const struct {
    const char* player;
    const char* message;
  } cases[] = {
      {R"({})", "수송기 Leave 이벤트가 없습니다."},
      {R"({"v": null})", "수송기 Leave 이벤트가 없습니다."},
      {R"({"v": {"t": [1, 2], "e": [0, 0]}})", "수송기 Leave 이벤트가 없습니다."},
      {R"({"v": {"t": [1, 2], "e": [0]}})", "vehicleEvents의 시간/종류 길이가 다릅니다."},
      {R"({"v": {"e": [1]}})", "vehicleEvents의 시간/종류 길이가 다릅니다."},
      {R"({"v": {"t": ["soon"], "e": [1]}})", "vehicleEvents의 시간 값이 올바르지 않습니다."},
      {R"({"v": {"t": [1e300], "e": [1]}})", "vehicleEvents의 시간 값이 올바르지 않습니다."},
      {R"({"v": [1]})", "vehicleEvents 형식이 올바르지 않습니다."},
      {R"([])", "플레이어 항목이 객체가 아닙니다."},
  };
  for (const auto& c : cases) {
    try {
      first_aircraft_leave(parse_json(c.player));
      ADD_FAILURE() << c.player;
    } catch (const ReplayFormatError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.player;
    }
  }
}

// The positions of a replay with this one player.
std::vector<PlayerPosition> positions_of(const char* player, double scale) {
  Json replay = Json::object();
  replay["p"] = Json::array({parse_json(player)});
  return player_positions(ReplayDocument(replay), 0, scale);
}

TEST(PlayerPositions, ScalesCoordinatesAndKeepsReplayOrder) {
  const auto positions =
      positions_of(R"({"p": {"t": [10.9, 5, -1.5], "x": [1, 2.5, 3], "y": [4, 5, -6]}})", 40.0);
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[0].time, 10);
  EXPECT_EQ(positions[1].time, 5);
  EXPECT_EQ(positions[2].time, -1);
  EXPECT_DOUBLE_EQ(positions[1].x_cm, 100.0);
  EXPECT_DOUBLE_EQ(positions[2].y_cm, -240.0);
}

TEST(PlayerPositions, FailsOnUnequalOrEmptyArrays) {
  // An absent array counts as empty, so a missing t beside one x and one y fails as unequal.
  const char* const players[] = {
      R"({})",
      R"({"p": {"t": [], "x": [], "y": []}})",
      R"({"p": {"t": [1, 2], "x": [1, 2], "y": [1]}})",
      R"({"p": {"t": [1], "x": [1, 2], "y": [1]}})",
      R"({"p": {"x": [1], "y": [1]}})",
  };
  for (const char* player : players) {
    try {
      positions_of(player, 1.0);
      ADD_FAILURE() << player;
    } catch (const ReplayFormatError& e) {
      EXPECT_STREQ(e.what(), "positions의 t/x/y 길이가 다르거나 비어 있습니다.") << player;
    }
  }
}

// In the third case sample 1 has both a text time and a null x, and the time is the one reported.
// true is no number here, though validate_schema accepts it as a scale of 1.
TEST(PlayerPositions, TheFirstBadValueNamesTheFailure) {
  const struct {
    const char* player;
    const char* message;
  } cases[] = {
      {R"({"p": {"t": [1], "x": [null], "y": [1]}})", "positions에 숫자가 아닌 값이 있습니다."},
      {R"({"p": {"t": [1, 2], "x": [1, 2], "y": [1, [2]]}})",
       "positions에 숫자가 아닌 값이 있습니다."},
      {R"({"p": {"t": [1, "2"], "x": [1, null], "y": [1, 2]}})",
       "positions의 시간 값이 올바르지 않습니다."},
      {R"({"p": {"t": [1, 1e300], "x": [1, 2], "y": [1, 2]}})",
       "positions의 시간 값이 올바르지 않습니다."},
      {R"({"p": {"t": [1, 2], "x": [true, 2], "y": [1, 2]}})",
       "positions에 숫자가 아닌 값이 있습니다."},
      {R"({"p": {"t": 5, "x": [1], "y": [1]}})", "positions 형식이 올바르지 않습니다."},
      {R"({"p": [1]})", "positions 형식이 올바르지 않습니다."},
  };
  for (const auto& c : cases) {
    try {
      positions_of(c.player, 1.0);
      ADD_FAILURE() << c.player;
    } catch (const ReplayFormatError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.player;
    }
  }
  // Whole numbers of any size are numbers.
  EXPECT_EQ(
      positions_of(R"({"p": {"t": [7], "x": [123456789012345678901234567890], "y": [-0]}})", 1.0)[0]
          .x_cm,
      1.2345678901234568e29);
}

TEST(NearestPosition, SmallestDifferenceFirstInListOnATie) {
  const std::vector<PlayerPosition> positions = {
      {150, 1, 0}, {140, 2, 0}, {146, 3, 0}, {144, 4, 0}};
  // Both 146 and 144 are 1 away from 145, and 146 comes first, so its x of 3 is returned. The next
  // two checks hold one pair in both orders, which shows that list position settles a tie and not
  // the earlier time.
  EXPECT_EQ(nearest_position(positions, 145).x_cm, 3);
  EXPECT_EQ(nearest_position({{150, 1, 0}, {140, 2, 0}}, 145).x_cm, 1);
  EXPECT_EQ(nearest_position({{140, 2, 0}, {150, 1, 0}}, 145).x_cm, 2);
}

}  // namespace
}  // namespace collect_landings
