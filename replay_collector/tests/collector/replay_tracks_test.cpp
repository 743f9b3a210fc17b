/*
 * Checks the playback data that a collector derives from an archived replay, and its refusals.
 * Each test passes a response body to open_with(), which archives it with a fitting digest, writes
 * the index and builds a collector on the folder; replay_tracks() then has to find the match,
 * prove the raw file, decode it and analyse it. Failures of the first two steps have messages of
 * their own, while later ones start with CANNOT_PLAY.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "collector/collector.h"
#include "common/base64.h"
#include "common/json_write.h"
#include "gzip_maker.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using common::Json;
using test::refusal;
using test::TestArchive;

const std::string TRACKED = "match.t-1";
const std::string CANNOT_PLAY = "리플레이를 재생할 수 없습니다: ";

// A player on the aircraft line y = 50000 until the jump at 40, then down
// fast onto the map; team by index.
Json tracked_player(int index) {
  // Integer division gives players 0 and 1 team 0 and player 2 team 1.
  return {{"i", {{"n", "선수" + std::to_string(index)}, {"t", index / 2}}},
          {"p",
           {{"t", {20.0, 30.0, 40.0, 41.0, 53.0}},
            {"x", {10000, 20000, 30000, 30000, 30050}},
            {"y", {50000, 50000, 50000, 52000, 54201}}}},
          {"v", {{"t", {-20.0, 40.0}}, {"e", {0, 1}}}}};
}

Json tracked_replay() {
  return {{"o", {{"v", "v2"}, {"s", 1}}},
          {"m", Json::object()},
          {"t", {{"m", "Desert_Main"}, {"w", 350000}, {"h", 350000}}},
          {"p", {tracked_player(0), tracked_player(1), tracked_player(2)}}};
}

std::string tracked_response(const std::string& document_text) {
  return common::to_compact(
      Json{{"replayData", common::base64_encode(test_support::gzip_member(document_text))}});
}

class ReplayTracks : public ::testing::Test {
 public:
  // Archives `body` as the match's raw file, its digest in the index.
  Collector& open_with(const std::string& body) {
    // The body goes in as it is, so a broken one still has a matching digest and gets past the
    // file check.
    archive.add_raw(TRACKED, body);
    archive.write();
    // Replaces the collector of an earlier call, whose reference must not be used afterwards.
    collector_ = std::make_unique<Collector>(
        test::collector_options(scratch.path(), scratch / "archive"), clock);
    return *collector_;
  }

  // The collector works with the clock, so collector_ is declared last and destroyed first.
  test_support::ScratchDir scratch;
  common::ManualClock clock;
  TestArchive archive{scratch / "archive"};

 private:
  std::unique_ptr<Collector> collector_;
};

TEST_F(ReplayTracks, OfTheArchivedReplay) {
  const Json tracks =
      open_with(tracked_response(common::to_compact(tracked_replay()))).replay_tracks(TRACKED);
  EXPECT_EQ(tracks["match_id"], TRACKED);
  EXPECT_EQ(tracks["unit_cm"], 100);
  ASSERT_EQ(tracks["players"].size(), 3u);
  EXPECT_EQ(tracks["players"][2]["name"], "선수2");
  // The team is a number in the replay and a text in the tracks.
  EXPECT_EQ(tracks["players"][2]["team"], "1");
  // Time in milliseconds, then x and y in units of 100 cm, rounded: the sample at 53.0 s with x
  // 30050 and y 54201 gives 53000, 300.5 up to 301, and 542.01 down to 542.
  EXPECT_EQ(tracks["players"][2]["landing"], Json::array({53000, 301, 542}));
}

TEST_F(ReplayTracks, OnlyProvedFilesOfTheCurrentArchive) {
  Collector& collector = open_with(tracked_response(common::to_compact(tracked_replay())));
  EXPECT_EQ(refusal([&] { collector.replay_tracks("match.t-2"); }), test::NOT_ARCHIVED);
  const fs::path raw = scratch / "archive" / (TRACKED + ".json");
  // The file changes after the collector was opened, so the digest has to be checked at the call
  // and not just on opening.
  test_support::write_bytes(raw, test_support::read_bytes(raw) + " ");
  EXPECT_EQ(refusal([&] { collector.replay_tracks(TRACKED); }), test::RAW_CHANGED);
  // The raw file is still the changed one, yet the answer is NOT_ARCHIVED: the match must be in
  // the current index before its file matters.
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(refusal([&] { collector.replay_tracks(TRACKED); }), test::NOT_ARCHIVED);
}

TEST_F(ReplayTracks, AReplayThatCannotBeReadOrAnalysedIsAPlaybackFailure) {
  Json no_jump = tracked_replay();
  // Only player 1 loses the jump, and the expected message names that player.
  no_jump["p"][1]["v"] = {{"t", Json::array()}, {"e", Json::array()}};
  std::string corrupt = test_support::gzip_member(common::to_compact(tracked_replay()));
  // One inverted byte in the middle leaves the gzip header readable, so the failure comes from
  // unpacking.
  corrupt[corrupt.size() / 2] = static_cast<char>(~corrupt[corrupt.size() / 2]);
  const struct {
    const char* name;
    std::string body;
    std::string message;  // the start of it after CANNOT_PLAY
  } cases[] = {
      {"no jump", tracked_response(common::to_compact(no_jump)),
       "선수1: 수송기 Leave 이벤트가 없습니다."},
      {"not a replay response", "{\"replayData\": 1}", "실제 replayData 응답이 아닙니다."},
      {"a damaged gzip stream",
       common::to_compact(Json{{"replayData", common::base64_encode(corrupt)}}), ""},
      {"more than the decoding limit", tracked_response("[" + std::string(MAX_DECODED, ' ') + "]"),
       "압축 해제 크기가 20MB를 넘습니다."},
  };
  for (const auto& c : cases) {
    const std::string message = refusal([&] { open_with(c.body).replay_tracks(TRACKED); });
    EXPECT_EQ(message.rfind(CANNOT_PLAY + c.message, 0), 0u) << c.name << ": " << message;
    // Where no wording is expected, at least some reason must follow the prefix.
    EXPECT_GT(message.size(), CANNOT_PLAY.size()) << c.name;
  }
}

}  // namespace
}  // namespace replay_collector
