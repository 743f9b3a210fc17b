/*
 * Checks the line fit and the aircraft path built on it against lines simple enough to work out by
 * hand. Each path test builds a replay from position samples, wraps it in a ReplayDocument and
 * compares chosen rows of the result. The map is a 1000 by 1000 square unless a test says
 * otherwise, so the crossing times follow directly from the line's formula. Failing inputs are
 * told apart by the full text of their ReplayFormatError.
 */
#include "collect_landings/aircraft_path.h"

#include <gtest/gtest.h>

#include "collect_landings/replay_schema.h"
#include "replay_fixtures.h"

namespace collect_landings {
namespace {

using common::Json;
using testing::jumping_player;
using testing::make_replay;
using testing::Sample;

// The ADD_FAILURE is reached only when nothing was thrown. An exception of another type leaves the
// function and fails the test by itself.
void expect_failure(const Json& replay, const char* message) {
  try {
    collect_aircraft_path(ReplayDocument(replay), "match.a");
    ADD_FAILURE() << message;
  } catch (const ReplayFormatError& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

// One player on the aircraft at the given samples, jumping after the last.
Json replay_of_samples(const std::vector<Sample>& samples, long width = 1000, long height = 1000) {
  // `samples` must not be empty. With the exit at the last sample's time, samples in ascending
  // order all count as positions on the aircraft.
  return make_replay({jumping_player(samples.back().t, samples)}, 1.0, width, height);
}

// The time is compared exactly, not within a tolerance, so a missing or different rounding step
// shows up.
void expect_row(const Json& row, int route_index, double time, std::int64_t x, std::int64_t y) {
  EXPECT_EQ(row["route_index"], route_index);
  EXPECT_EQ(row["time_s_estimate"].get<double>(), time) << route_index;
  EXPECT_EQ(row["x"], x) << route_index;
  EXPECT_EQ(row["y"], y) << route_index;
}

TEST(LinearFit, LeastSquaresInterceptAndSlope) {
  const LinearFit fit = linear_fit({{0, 1}, {1, 3}, {2, 5}});
  EXPECT_EQ(fit.intercept, 1.0);
  EXPECT_EQ(fit.slope, 2.0);
  // Both means are 2 and the slope is (1 + 0 + 0) / 2 = 0.5, so the intercept is 2 - 0.5 * 2 = 1.
  const LinearFit noisy = linear_fit({{1, 1}, {2, 3}, {3, 2}});
  EXPECT_DOUBLE_EQ(noisy.slope, 0.5);
  EXPECT_DOUBLE_EQ(noisy.intercept, 1.0);
}

// No sample and one sample share a message. Three samples at time 4 are enough in number, but
// their times have no spread to divide by.
TEST(LinearFit, FailsWithTooFewOrIdenticalTimes) {
  const struct {
    std::vector<std::pair<double, double>> samples;
    const char* message;
  } cases[] = {
      {{}, "비행기 동선 회귀에 필요한 표본이 부족합니다."},
      {{{1, 2}}, "비행기 동선 회귀에 필요한 표본이 부족합니다."},
      {{{4, 2}, {4, 3}, {4, 9}}, "비행기 동선 시간 표본이 모두 같습니다."},
  };
  for (const auto& c : cases) {
    try {
      linear_fit(c.samples);
      ADD_FAILURE() << c.message;
    } catch (const ReplayFormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(CollectAircraftPath, SamplesTheLineBetweenItsMapCrossingsAt101Times) {
  // x = 10 (t - 10): the line enters at t = 10 and leaves at t = 110.
  const auto rows = collect_aircraft_path(
      ReplayDocument(replay_of_samples({{20, 100, 500}, {30, 200, 500}, {40, 300, 500}})),
      "match.path");
  ASSERT_EQ(rows.size(), 101u);
  for (int r = 0; r <= 100; ++r) EXPECT_EQ(rows[r]["route_index"], r);
  // The dump also fixes the order of the keys, and that the time is a floating-point number while
  // x and y are integers.
  EXPECT_EQ(
      rows[0].dump(),
      R"({"match_id":"match.path","map_id":"Erangel_Main","route_index":0,"time_s_estimate":10.0,)"
      R"("x":0,"y":500,"source":"shared_pre_leave_positions_linear_fit"})");
  // Rows are (110 - 10) / 100 = 1 s apart, so row 7 is at 17 s and x = 10 * 7 = 70.
  expect_row(rows[7], 7, 17.0, 70, 500);
  expect_row(rows[100], 100, 110.0, 1000, 500);
}

TEST(CollectAircraftPath, TimesRoundToMillisecondsHalvesToEven) {
  // x = 160 t crosses at 0 and 6.25 s: rows 1 and 3 lie exactly on 0.0625
  // and 0.1875.
  const auto rows = collect_aircraft_path(
      ReplayDocument(replay_of_samples({{1, 160, 500}, {2, 320, 500}, {3, 480, 500}})));
  // 62.5 ms goes down to the even 62 and 187.5 ms up to the even 188; x comes from the unrounded
  // time, 160 * 0.0625 = 10.
  expect_row(rows[1], 1, 0.062, 10, 500);
  expect_row(rows[3], 3, 0.188, 30, 500);
  expect_row(rows[100], 100, 6.25, 1000, 500);
  // No match id was passed, so the default appears.
  EXPECT_EQ(rows[1]["match_id"], "unknown");
}

TEST(CollectAircraftPath, MediansPerSecondOfEveryPlayerBeforeTheExit) {
  // The true line: x = 100 t - 1000, from t = 10 to t = 20.
  const auto line = [](double t) { return 100 * t - 1000; };
  // One player per offset from the line, all jumping at 16.
  const auto players_off_the_line = [&](std::initializer_list<double> offsets) {
    std::vector<Json> players;
    for (const double offset : offsets) {
      players.push_back(jumping_player(16, {{12, line(12) + offset, 500},
                                            {14, line(14) + offset, 500},
                                            {16, line(16) + offset, 500}}));
    }
    return players;
  };
  // With two players the median is the mean of both, (-50 + 50) / 2 = 0 off the line. Taking
  // either middle value alone would shift the path by 50.
  const auto even = players_off_the_line({-50.0, 50.0});
  // The middle offset is 0, while a mean would be about 67 off the line.
  const auto odd = players_off_the_line({-100.0, 0.0, 300.0});
  for (const auto& players : {even, odd}) {
    const auto rows = collect_aircraft_path(ReplayDocument(make_replay(players)));
    expect_row(rows[0], 0, 10.0, 0, 500);
    expect_row(rows[50], 50, 15.0, 500, 500);
    expect_row(rows[100], 100, 20.0, 1000, 500);
  }
}

TEST(CollectAircraftPath, APlayersPositionsCountUntilTheFirstOneAfterTheExit) {
  // The player jumps at 20: positions at 10 and 20 count; 30 and the later 15
  // (both far off the line) do not.
  const std::vector<Json> players = {
      jumping_player(20, {{10, 0, 500}, {20, 100, 500}, {30, 900, 0}, {15, 900, 0}}),
      jumping_player(25, {{25, 150, 500}, {26, 800, 800}})};
  // The seconds 10, 20 and 25 remain with x = 0, 100 and 150, all on x = 10 (t - 10). The second
  // player supplies the third second, without which there would be too few.
  const auto rows = collect_aircraft_path(ReplayDocument(make_replay(players)));
  expect_row(rows[0], 0, 10.0, 0, 500);
  expect_row(rows[100], 100, 110.0, 1000, 500);
}

// x and y are both 10 (t - 10), so the line meets two map edges at t = 10 and two more at t = 110.
// The duplicates must not disturb the first and last times.
TEST(CollectAircraftPath, ALineThroughACornerKeepsBothCoincidingCrossings) {
  const auto rows = collect_aircraft_path(
      ReplayDocument(replay_of_samples({{20, 100, 100}, {30, 200, 200}, {40, 300, 300}})));
  expect_row(rows[0], 0, 10.0, 0, 0);
  expect_row(rows[100], 100, 110.0, 1000, 1000);
}

// Here x never changes, so the crossings come from y alone, at 10 and 110. The rows keep -1 and
// 1001 as they are, without pulling them onto the map; Failures has the case of -1.5, which is too
// far off.
TEST(CollectAircraftPath, AConstantCoordinateMayLieOneCentimetreOffTheMap) {
  const auto rows = collect_aircraft_path(
      ReplayDocument(replay_of_samples({{20, -1, 100}, {30, -1, 200}, {40, -1, 300}})));
  expect_row(rows[0], 0, 10.0, -1, 0);
  expect_row(rows[100], 100, 110.0, -1, 1000);
  const auto high = collect_aircraft_path(
      ReplayDocument(replay_of_samples({{20, 100, 1001}, {30, 200, 1001}, {40, 300, 1001}})));
  expect_row(high[100], 100, 110.0, 1000, 1001);
}

TEST(CollectAircraftPath, Failures) {
  // The first two cases have three positions each but only two usable seconds: one repeats second
  // 20, the other has its third position after the exit. The third stands still and so crosses no
  // edge. In the last, one player without an exit is enough to fail, although the other has one.
  const struct {
    Json replay;
    const char* message;
  } cases[] = {
      {replay_of_samples({{20, 100, 500}, {20, 100, 500}, {30, 200, 500}}),
       "공유 수송기 좌표가 부족합니다."},
      {make_replay({jumping_player(20, {{20, 100, 500}}),
                    jumping_player(30, {{30, 200, 500}, {50, 1, 1}})}),
       "공유 수송기 좌표가 부족합니다."},
      {replay_of_samples({{20, 500, 500}, {30, 500, 500}, {40, 500, 500}}),
       "비행기 직선과 지도 경계의 교차점을 찾지 못했습니다."},
      {replay_of_samples({{20, -1.5, 100}, {30, -1.5, 200}, {40, -1.5, 300}}),
       "비행기 직선과 지도 경계의 교차점을 찾지 못했습니다."},
      {make_replay({jumping_player(20, {{20, 1, 1}}), testing::make_player({{1, 1, 1}}, {})}),
       "수송기 Leave 이벤트가 없습니다."},
  };
  for (const auto& c : cases) expect_failure(c.replay, c.message);
}

}  // namespace
}  // namespace collect_landings
