/*
 * Runs the whole analysis in-process, from a saved response to the decoded JSON, the landings and
 * the aircraft path. Each test fills a scratch folder, calls run_analysis with string streams in
 * place of the console, then checks the exit status, both streams and the files left behind.
 * Status 0 means success, 1 a replay that cannot be analysed and 2 a wrong command line.
 */
#include "collect_landings/analysis_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "replay_fixtures.h"
#include "scratch_dir.h"

namespace collect_landings {
namespace {

using common::Json;
using test_support::read_bytes;
using test_support::ScratchDir;
using test_support::write_bytes;
using testing::jumping_player;
using testing::make_replay;
using testing::Sample;
namespace fs = std::filesystem;

// On the aircraft along x = 1000 (t - 10) at y 50000 until the exit at 40,
// then `after` (a 100000 cm square map).
Json five_player_replay() {
  // These samples fit the line exactly: at t = 20, x = 1000 * 10 = 10000.
  const std::vector<Sample> aircraft = {{20, 10000, 50000}, {30, 20000, 50000}, {40, 30000, 50000}};
  const auto player = [&](const std::vector<Sample>& after) {
    std::vector<Sample> positions = aircraft;
    positions.insert(positions.end(), after.begin(), after.end());
    return jumping_player(40, positions);
  };
  // The first second covers 2000 cm, then 2200 cm take 12 s, about 183 cm/s, and the last second
  // covers 200 cm. The landing is expected at the sample at 53.
  const std::vector<Sample> lands = {{41, 30000, 52000}, {53, 30000, 54200}, {54, 30000, 54400}};
  // These players move 100 cm in 20 s and again in 40 s, too slowly to be detected by speed, so
  // they get the time-based estimate.
  const std::vector<Sample> drifts = {{60, 30000, 50100}, {100, 30000, 50200}};
  return make_replay({player(lands), player(drifts), player(lands), player(drifts), player(drifts)},
                     1.0, 100000, 100000);
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// `arguments` holds no program name. `tool_folder` is where the input and the outputs are looked
// for when the command line does not name them.
ToolRun run(const std::vector<std::string>& arguments, const fs::path& tool_folder) {
  std::ostringstream out, err;
  const int status = run_analysis(arguments, tool_folder, out, err);
  return {status, out.str(), err.str()};
}

TEST(AnalysisTool, WritesTheThreeFilesAndTheSummary) {
  ScratchDir dir;
  write_bytes(dir / "match.abc123.json", testing::response_for(five_player_replay()));
  const std::string response = (dir / "match.abc123.json").string();
  // Options are given both as two arguments and joined with "=", since both forms must work. All
  // paths are named, so the tool folder need not exist.
  const ToolRun result =
      run({response, "--decoded", (dir / "d.json").string(), "--csv", (dir / "l.csv").string(),
           "--aircraft-csv=" + (dir / "a.csv").string()},
          dir / "tool");
  // Stops here on failure, because the files read below might then be missing.
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "버전: v2\n지도: Erangel_Main (100000 x 100000 cm)\n좌표 배율: 1 cm\n"
            "플레이어/착지 좌표: 5개\n고신뢰 속도 전환 탐지: 2개\n시간 기반 보조 추정: 3개\n"
            "디코딩 JSON: " +
                (dir / "d.json").string() + "\n착지 CSV: " + (dir / "l.csv").string() +
                "\n비행기 동선 CSV: " + (dir / "a.csv").string() + "\n");
  const std::string landings = read_bytes(dir / "l.csv");
  // The line breaks at both ends make this match a complete row, including the three empty fields.
  EXPECT_NE(
      landings.find(
          "\r\nmatch.abc123,Erangel_Main,0,,,,40,53,30000,54200,sustained_ground_speed,high\r\n"),
      std::string::npos)
      << landings;
  // Row 7 is at 17 s, where x = 1000 * (17 - 10) = 7000.
  const std::string aircraft = read_bytes(dir / "a.csv");
  EXPECT_NE(aircraft.find("\r\nmatch.abc123,Erangel_Main,7,17.0,7000,50000,shared_pre_leave_"
                          "positions_linear_fit\r\n"),
            std::string::npos)
      << aircraft;
  const std::string decoded = read_bytes(dir / "d.json");
  // The decoded JSON is indented by two spaces with CRLF line ends, and has no line break after
  // the closing brace.
  EXPECT_EQ(decoded.rfind("{\r\n  \"o\": {\r\n    \"v\": \"v2\",\r\n", 0), 0u);
  EXPECT_EQ(decoded.back(), '}');
}

TEST(AnalysisTool, MatchIdFromTheOptionUnlessEmpty) {
  // An empty id falls back to the one in the file name, other text is taken without a check of its
  // form, and "--match" is accepted as a shortened "--match-id".
  const struct {
    std::vector<std::string> option;
    const char* match_id;
  } cases[] = {
      {{}, "match.abc123"},
      {{"--match-id", ""}, "match.abc123"},
      {{"--match-id=not a match id"}, "not a match id"},
      {{"--match", "match.other"}, "match.other"},
  };
  for (const auto& c : cases) {
    // A fresh folder per case keeps a landings.csv from an earlier case from satisfying the
    // search.
    ScratchDir dir;
    write_bytes(dir / "match.abc123.json", testing::response_for(five_player_replay()));
    std::vector<std::string> arguments = {(dir / "match.abc123.json").string()};
    arguments.insert(arguments.end(), c.option.begin(), c.option.end());
    ASSERT_EQ(run(arguments, dir.path()).status, 0);
    const std::string landings = read_bytes(dir / "landings.csv");
    EXPECT_NE(landings.find("\r\n" + std::string(c.match_id) + ",Erangel_Main,0,"),
              std::string::npos)
        << c.match_id;
  }
}

TEST(AnalysisTool, FilesAfterAFailureStayAndLaterOnesAreNotTouched) {
  // Every player jumps at once, so the aircraft path has a single second.
  Json replay = five_player_replay();
  for (auto& player : replay["p"]) {
    // Only the position at 40 is not after the exit at 40, which leaves one second where the fit
    // needs more. The landings do not depend on the fit and are still written.
    player["p"] = {{"t", {40, 60}}, {"x", {30000, 30000}}, {"y", {50000, 50100}}};
  }
  ScratchDir dir;
  write_bytes(dir / "replay_response.json", testing::response_for(replay));
  write_bytes(dir / "aircraft_path.csv", "older file");
  const ToolRun result = run({}, dir.path());
  EXPECT_EQ(result.status, 1);
  // The summary stays unprinted even though two of the files were written.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "공유 수송기 좌표가 부족합니다.\n");
  EXPECT_TRUE(fs::exists(dir / "replay_decoded.json"));
  EXPECT_TRUE(fs::exists(dir / "landings.csv"));
  EXPECT_EQ(read_bytes(dir / "aircraft_path.csv"), "older file");
}

TEST(AnalysisTool, ASchemaFailureWritesNothing) {
  Json replay = five_player_replay();
  // The version is checked before the first output, so not even the decoded JSON may appear.
  replay["o"]["v"] = "v1";
  ScratchDir dir;
  write_bytes(dir / "replay_response.json", testing::response_for(replay));
  const ToolRun result = run({}, dir.path());
  EXPECT_EQ(result.status, 1);
  // Only the start is compared, since the message goes on with the replay's options.
  EXPECT_EQ(result.err.rfind("지원하지 않는 리플레이 버전: ", 0), 0u) << result.err;
  EXPECT_FALSE(fs::exists(dir / "replay_decoded.json"));
}

TEST(AnalysisTool, CommandLineUsageErrorsEndWithStatus2) {
  ScratchDir dir;
  // An unknown option, a second response file and an option without its value.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--bogus"}, {"a.json", "b.json"}, {"--csv"}}) {
    const ToolRun result = run(arguments, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("usage: collect_landings"), std::string::npos);
  }
  // Help is a success and goes to the normal output, and it works although the folder holds no
  // response.
  const ToolRun help = run({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("PUBG Bridge replay_response.json에서 착지 좌표를 추출합니다."),
            std::string::npos);
  // Covers the help run and the three failed ones, which share this folder.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace collect_landings
