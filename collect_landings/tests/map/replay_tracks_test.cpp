/*
 * Checks the compact tracks made for replaying a match, step by step and then as a whole.
 * track_unit_cm picks the unit for a map, simplified_track drops the samples that a straight line
 * between its neighbours replaces, and encoded_track packs the rest as text; replay_tracks joins
 * these with the landings. The tests carry their own decoder, so the encoding is checked against
 * an independent reading as well as against fixed bytes.
 */
#include "collect_landings/replay_tracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "collect_landings/replay_schema.h"
#include "common/base64.h"
#include "replay_fixtures.h"

namespace collect_landings {
namespace {

using common::Json;
using testing::jumping_player;
using testing::make_replay;
using testing::Sample;

// The page's reading of a track: the varints back into samples.
std::vector<TrackSample> decoded_samples(const std::string& track) {
  const std::string bytes = common::base64_decode_strict(track);
  std::vector<std::int64_t> values;
  std::uint64_t value = 0;
  int shift = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Seven bits to a byte, the lowest group first; a set top bit means that more bytes follow.
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    shift += 7;
    if (byte < 0x80) {
      // Undoes the zigzag, where the lowest bit is the sign: 126 gives 63, and 127 gives -63 - 1 =
      // -64.
      values.push_back(static_cast<std::int64_t>(value >> 1) * ((value & 1) ? -1 : 1) -
                       static_cast<std::int64_t>(value & 1));
      value = 0;
      shift = 0;
    }
  }
  // Each sample is three numbers: time, x, y.
  EXPECT_EQ(values.size() % 3, 0u);
  std::vector<TrackSample> samples;
  TrackSample at{0, 0, 0};
  for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
    // The numbers are differences from the sample before, the first one from 0, 0, 0.
    at = {at.ms + values[i], at.x + values[i + 1], at.y + values[i + 2]};
    samples.push_back(at);
  }
  return samples;
}

// Where the kept samples put the player at `ms`, drawn straight between them.
std::pair<double, double> between(const std::vector<TrackSample>& kept, std::int64_t ms) {
  std::size_t after = 0;
  while (after + 1 < kept.size() && kept[after].ms < ms) ++after;
  // At or before the first sample, exactly on a sample or past the last one there is nothing to
  // draw between. Past this point a.ms < ms < b.ms, so the division below never meets zero.
  if (after == 0 || kept[after].ms <= ms) {
    return {static_cast<double>(kept[after].x), static_cast<double>(kept[after].y)};
  }
  const TrackSample& a = kept[after - 1];
  const TrackSample& b = kept[after];
  const double f = static_cast<double>(ms - a.ms) / static_cast<double>(b.ms - a.ms);
  return {static_cast<double>(a.x) + f * static_cast<double>(b.x - a.x),
          static_cast<double>(a.y) + f * static_cast<double>(b.y - a.y)};
}

// The longer side decides: 816000 / 100 = 8160 steps fit, while 1020000 / 100 = 10200 do not and
// need the unit 1000. Exactly 10000 steps still fit.
TEST(TrackUnit, TheSmallestPowerOfTenWithinTenThousandSteps) {
  const struct {
    std::int64_t width, height, unit;
  } cases[] = {{1000, 1000, 1},  {10000, 5, 1},         {10001, 1, 10},         {1, 100000, 10},
               {1, 100001, 100}, {816000, 816000, 100}, {1020000, 300000, 1000}};
  for (const auto& c : cases) {
    EXPECT_EQ(track_unit_cm(c.width, c.height), c.unit) << c.width << " x " << c.height;
  }
}

// The line is followed in time, not just in space. For "standing, then walking", a line from 0 to
// 30 ms would put the player at x 11.7 at 20 ms, where he still stood at 5, so that sample stays.
// The tolerance holds for x and y separately: {11, -1} against the line's {10, 0} is one unit off
// on both and is dropped.
TEST(SimplifiedTrack, KeepsWhatTheLineBetweenKeptSamplesWouldMiss) {
  const struct {
    const char* name;
    std::vector<TrackSample> given;
    std::vector<TrackSample> kept;
  } cases[] = {
      {"empty", {}, {}},
      {"one", {{5, 1, 2}}, {{5, 1, 2}}},
      {"straight at one speed",
       {{0, 0, 0}, {10, 10, 5}, {20, 20, 10}, {30, 30, 15}},
       {{0, 0, 0}, {30, 30, 15}}},
      {"a corner", {{0, 0, 0}, {10, 10, 0}, {20, 10, 10}}, {{0, 0, 0}, {10, 10, 0}, {20, 10, 10}}},
      {"off the line by one unit",
       {{0, 0, 0}, {10, 11, -1}, {20, 20, 0}},
       {{0, 0, 0}, {20, 20, 0}}},
      {"off the line by two units",
       {{0, 0, 0}, {10, 10, 2}, {20, 20, 0}},
       {{0, 0, 0}, {10, 10, 2}, {20, 20, 0}}},
      {"standing, then walking",
       {{0, 5, 5}, {10, 5, 5}, {20, 5, 5}, {30, 15, 5}},
       {{0, 5, 5}, {20, 5, 5}, {30, 15, 5}}},
      {"out of time order",
       {{20, 20, 0}, {0, 0, 0}, {10, 10, 9}},
       {{0, 0, 0}, {10, 10, 9}, {20, 20, 0}}},
      {"two in one millisecond: the last given",
       {{0, 0, 0}, {10, 3, 3}, {10, 10, 9}, {20, 20, 0}},
       {{0, 0, 0}, {10, 10, 9}, {20, 20, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(simplified_track(c.given), c.kept) << c.name;
}

TEST(SimplifiedTrack, EverySampleLeftOutLiesWithinOneUnitOfTheKeptLine) {
  // A winding walk with a long straight flight in it.
  std::vector<TrackSample> walk;
  // Samples lie 10 ms apart. The first 200 are a straight flight, which alone would allow a very
  // long gap and so brings the limit on gaps into play.
  for (std::int64_t i = 0; i < 400; ++i) {
    const double a = static_cast<double>(i) / 7.0;
    walk.push_back({i * 10, i < 200 ? i * 30 : 6000 + std::llround(40 * std::sin(a)),
                    i < 200 ? 500 : 500 + std::llround(25 * std::cos(a / 3))});
  }
  const std::vector<TrackSample> kept = simplified_track(walk);
  EXPECT_LT(kept.size(), walk.size() / 2);
  for (std::size_t i = 1; i < kept.size(); ++i) {
    // 64 samples left out between two kept ones make 65 steps of 10 ms.
    EXPECT_LE(kept[i].ms - kept[i - 1].ms, 65 * 10) << "at most 64 left out in a row";
  }
  for (const TrackSample& sample : walk) {
    const auto [x, y] = between(kept, sample.ms);
    EXPECT_LE(std::abs(x - static_cast<double>(sample.x)), 1.0) << sample.ms;
    EXPECT_LE(std::abs(y - static_cast<double>(sample.y)), 1.0) << sample.ms;
  }
}

TEST(EncodedTrack, DifferencesAsZigzagVarintsInBase64) {
  // 2, 0, 1: time 1, x 0, y -1; then +63 (126), -64 (127), +64 (128 1).
  EXPECT_EQ(encoded_track({{1, 0, -1}, {64, -64, 63}}),
            common::base64_encode(std::string("\x02\x00\x01\x7e\x7f\x80\x01", 7)));
  EXPECT_EQ(encoded_track({}), "");
  // 1099511627776 is 2^40, so the differences reach 2^41 in both directions and need more than 32
  // bits. The last sample goes back in time: the encoder keeps the order it is given.
  const std::vector<TrackSample> far = {
      {-1099511627776, 1099511627776, -5}, {1099511627776, -1099511627776, 0}, {0, 0, 0}};
  EXPECT_EQ(decoded_samples(encoded_track(far)), far);
}

// Four players on the aircraft line y = 50000 until the exit at 40 on a
// 3.5 km map (unit: 1 m); players 0 and 2 then fall fast and walk.
Json tracked_squad() {
  const std::vector<Sample> aircraft = {{20, 10000, 50000}, {30, 20000, 50000}, {40, 30000, 50000}};
  // The uneven values test the rounding to the output's units: 41.04 s becomes 41040 ms and y
  // 54449 cm becomes 544 m.
  const std::vector<Sample> lands = {{41.04, 30000, 52000}, {53, 30050, 54201}, {54, 30000, 54449}};
  const std::vector<Sample> drifts = {{60, 30000, 50100}, {100, 30000, 50200}};
  std::vector<Json> players;
  for (int i = 0; i < 4; ++i) {
    std::vector<Sample> positions = aircraft;
    const auto& after = i % 2 == 0 ? lands : drifts;
    positions.insert(positions.end(), after.begin(), after.end());
    Json info = {{"n", "선수" + std::to_string(i)}, {"t", i / 2}};
    if (i == 1) info["c"] = "CLAN";
    players.push_back(jumping_player(40, positions, info));
  }
  return make_replay(players, 1.0, 350000, 350000, "Desert_Main");
}

TEST(ReplayTracks, PlayersAndTheAircraftInUnitsOfTheMap) {
  const Json tracks = replay_tracks(ReplayDocument(tracked_squad()), "match.m-1");
  // The fields checked below are the whole object; adding one to the output means changing this
  // count.
  ASSERT_EQ(tracks.size(), 7u);
  EXPECT_EQ(tracks["match_id"], "match.m-1");
  EXPECT_EQ(tracks["map_id"], "Desert_Main");
  EXPECT_EQ(tracks["width_cm"], 350000);
  EXPECT_EQ(tracks["height_cm"], 350000);
  // 350000 / 10 is 35000 steps, too many; 350000 / 100 is 3500.
  EXPECT_EQ(tracks["unit_cm"], 100);
  // A straight line needs just its two ends, each a time, an x and a y.
  EXPECT_EQ(tracks["aircraft"].size(), 2u);
  for (const Json& end : tracks["aircraft"]) EXPECT_EQ(end[2], 500) << "on y = 500 m";

  const Json& players = tracks["players"];
  ASSERT_EQ(players.size(), 4u);
  EXPECT_EQ(players[0]["name"], "선수0");
  EXPECT_EQ(players[1]["clan"], "CLAN");
  EXPECT_EQ(players[0]["clan"], "");
  EXPECT_EQ(players[3]["team"], "1") << "as text";
  // The row's x of 30050 cm is 300.5 units and becomes 301 here, not the even 300.
  EXPECT_EQ(players[0]["landing"], Json::array({53000, 301, 542}));
  EXPECT_EQ(players[0]["confidence"], "high");
  EXPECT_EQ(players[1]["confidence"], "low");

  // Left out: the aircraft's middle sample (one straight line) and the
  // landing, which the walk from 41 s to 54 s passes within a metre.
  const std::vector<TrackSample> lands = {
      {20000, 100, 500}, {40000, 300, 500}, {41040, 300, 520}, {54000, 300, 544}};
  // At 53 s the line from 41.04 to 54 s gives about 300, 542.2, within one unit of the landing at
  // 301, 542.
  EXPECT_EQ(decoded_samples(players[0]["track"]), lands);
  // Counts the samples kept in the track, not those recorded.
  EXPECT_EQ(players[0]["samples"], lands.size());
}

// The cause found by the landing analysis is kept and put behind words of the replay's own.
TEST(ReplayTracks, AReplayThatCannotBeAnalysedFailsAsSuch) {
  Json no_jump = tracked_squad();
  no_jump["p"][1]["v"] = {{"t", Json::array()}, {"e", Json::array()}};
  try {
    replay_tracks(ReplayDocument(no_jump), "match.m-1");
    FAIL() << "no failure";
  } catch (const ReplayFormatError& e) {
    EXPECT_STREQ(e.what(), "리플레이를 재생할 수 없습니다: 선수1: 수송기 Leave 이벤트가 없습니다.");
  }
}

}  // namespace
}  // namespace collect_landings
