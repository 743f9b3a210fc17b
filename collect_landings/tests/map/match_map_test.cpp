/*
 * Draws a small invented match as SVG and reads the picture back with searches and regular
 * expressions. The expected figures come from collect_landings and collect_aircraft_path on the
 * same replay, so the map has to agree with the rows, and a few fixed values guard against both
 * being wrong together. The patterns rely on the order in which the attributes are written, so
 * reordering them in the drawing code breaks these tests.
 */
#include "collect_landings/match_map.h"

#include <gtest/gtest.h>

#include <regex>

#include "collect_landings/aircraft_path.h"
#include "collect_landings/landing_estimation.h"
#include "collect_landings/replay_schema.h"
#include "map/svg_text.h"
#include "replay_fixtures.h"

namespace collect_landings {
namespace {

using common::Json;
using testing::jumping_player;
using testing::make_replay;
using testing::Sample;

// Four players on the aircraft line y = 50000 until the exit at 40 on a
// 3.5 km map; players 0 and 2 then fall fast and walk (high confidence),
// the others only drift (low).
Json squad_replay(const Json& first_name = "선수0") {
  const std::vector<Sample> aircraft = {{20, 10000, 50000}, {30, 20000, 50000}, {40, 30000, 50000}};
  // 40 -> 41 falls 2000 cm in 1 s, 20 m/s, and sets the flight flag. 41 -> 53 and 53 -> 54 are
  // about 2 m/s, so the landing is the position at 53, 13 s after the exit.
  const std::vector<Sample> lands = {{41, 30000, 52000}, {53, 30050, 54201}, {54, 30000, 54400}};
  // Never at flight speed, so the fallback aims at 40 + 45 = 85 and takes 100, 15 s away, over 60,
  // 25 s away.
  const std::vector<Sample> drifts = {{60, 30000, 50100}, {100, 30000, 50200}};
  std::vector<Json> players;
  for (int i = 0; i < 4; ++i) {
    std::vector<Sample> positions = aircraft;
    const auto& after = i % 2 == 0 ? lands : drifts;
    positions.insert(positions.end(), after.begin(), after.end());
    const Json name = i == 0 ? first_name : Json("선수" + std::to_string(i));
    // i / 2 gives the teams 0, 0, 1, 1, so each team has one high and one low landing.
    players.push_back(jumping_player(40, positions, {{"n", name}, {"t", i / 2}}));
  }
  return make_replay(players, 1.0, 350000, 350000);
}

// Kept as text, so that the way a number is written is compared too.
struct Mark {
  std::string cls;
  std::string cx;
  std::string cy;
};

// The landing marks by player index.
std::map<std::string, Mark> landing_marks(const std::string& svg) {
  // Static, because building a regular expression is slow.
  static const std::regex mark(
      R"re(<circle class="landing (high|low)" data-player-index="(\d+)" cx="([^"]+)" cy="([^"]+)")re");
  // Two marks with the same index would fall into one entry here; a caller that must notice them
  // counts the marks in the text as well.
  std::map<std::string, Mark> marks;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), mark); it != std::sregex_iterator();
       ++it) {
    marks[(*it)[2]] = {(*it)[1], (*it)[3], (*it)[4]};
  }
  return marks;
}

// Moves on by one character after a match, so overlapping matches count too.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The elements of the group with the given id (groups do not nest).
std::string group(const std::string& svg, const std::string& id) {
  const auto start = svg.find("<g id=\"" + id + "\"");
  // A missing group counts as empty, so a count of its elements gives 0 and the test fails there.
  if (start == std::string::npos) return "";
  return svg.substr(start, svg.find("</g>", start) - start);
}

// Rows are in centimetres, the picture in metres without trailing zeros: 30050 becomes "300.5" and
// 54201 becomes "542.01".
TEST(MatchMap, OneLandingMarkPerRowAtTheRowsMetres) {
  const Json replay = squad_replay();
  const std::vector<Json> rows = collect_landings(ReplayDocument(replay), "match.m");
  const std::string svg = match_map_svg(ReplayDocument(replay), "match.m");

  const auto marks = landing_marks(svg);
  ASSERT_EQ(marks.size(), rows.size());
  // Catches a mark drawn twice, which the map by player index would hide.
  EXPECT_EQ(count(svg, "class=\"landing "), rows.size());
  for (const Json& row : rows) {
    const Mark& mark = marks.at(std::to_string(row.at("player_index").get<int>()));
    EXPECT_EQ(mark.cx, metres_text(row.at("x").get<std::int64_t>()));
    EXPECT_EQ(mark.cy, metres_text(row.at("y").get<std::int64_t>()));
    EXPECT_EQ(mark.cls, row.at("confidence").get<std::string>());
  }
  EXPECT_EQ(marks.at("0").cx, "300.5");
  EXPECT_EQ(marks.at("0").cy, "542.01");
  EXPECT_EQ(count(svg, "class=\"drop-path\""), rows.size());
  EXPECT_EQ(count(svg, "class=\"jump\""), rows.size());
}

TEST(MatchMap, ConfidenceIsSolidOrHollowInTheTeamsColour) {
  const std::string svg = match_map_svg(ReplayDocument(squad_replay()), "match.m");
  static const std::regex mark(
      R"re(<circle class="landing (high|low)" data-player-index="(\d)" [^>]* fill="([^"]+)" stroke="([^"]+)")re");
  std::map<std::string, std::pair<std::string, std::string>> paint;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), mark); it != std::sregex_iterator();
       ++it) {
    paint[(*it)[2]] = {(*it)[3], (*it)[4]};
    const bool high = (*it)[1] == "high";
    // Comparing the two truths checks both directions at once: high is never white, low is never
    // anything else.
    EXPECT_EQ((*it)[3] == "#ffffff", !high) << "hollow exactly when not high";
  }
  ASSERT_EQ(paint.size(), 4u);
  // Players 0 (high) and 1 (low) are team 0, players 2 and 3 team 1.
  EXPECT_EQ(paint["0"].first, paint["1"].second);
  EXPECT_EQ(paint["2"].first, paint["3"].second);
  EXPECT_NE(paint["0"].first, paint["2"].first);
}

TEST(MatchMap, AircraftLineRunsThroughEveryRowFromFirstToLast) {
  const Json replay = squad_replay();
  const std::vector<Json> aircraft = collect_aircraft_path(ReplayDocument(replay), "match.m");
  const std::string svg = match_map_svg(ReplayDocument(replay), "match.m");
  std::smatch found;
  ASSERT_TRUE(
      std::regex_search(svg, found, std::regex(R"re(id="aircraft-path"[^>]* points="([^"]+)")re")));
  const std::string points = found[1];
  const auto point_of = [](const Json& row) {
    return metres_text(row.at("x").get<std::int64_t>()) + "," +
           metres_text(row.at("y").get<std::int64_t>());
  };
  // rfind from position 0 is a test for the beginning, and the added space makes sure that a whole
  // point matched.
  EXPECT_EQ(points.rfind(point_of(aircraft.front()) + " ", 0), 0u) << points;
  EXPECT_EQ(points.substr(points.size() - point_of(aircraft.back()).size()),
            point_of(aircraft.back()));
  // Points are parted by single spaces, so there is one more point than spaces.
  EXPECT_EQ(count(points, " ") + 1, aircraft.size());
  // The samples reach from x 10000 to 30000 cm, but the line is drawn on to both edges of the map,
  // 0 and 3500 m.
  EXPECT_EQ(point_of(aircraft.front()), "0,500");
  EXPECT_EQ(point_of(aircraft.back()), "3500,500");
  EXPECT_EQ(count(svg, "class=\"aircraft-arrow\""), 4u);
}

TEST(MatchMap, TitleLegendAndKilometreGrid) {
  const std::string svg = match_map_svg(ReplayDocument(squad_replay()), "match.m");
  EXPECT_NE(svg.find(">착지 지도 · Erangel_Main</text>"), std::string::npos);
  EXPECT_NE(svg.find(">경기 match.m</text>"), std::string::npos);
  EXPECT_NE(svg.find(">플레이어 4명 · 지도 3.5 x 3.5 km</text>"), std::string::npos);
  EXPECT_NE(svg.find(">착지 · 고신뢰 2명 (속도 전환 탐지)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">착지 · 저신뢰 2명 (시간 기반 추정)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">팀 색상 (2팀)</text>"), std::string::npos);
  // Lines at 1, 2 and 3 km across and down; the map's edges are no grid line.
  EXPECT_NE(svg.find("<line x1=\"1000\" y1=\"0\" x2=\"1000\" y2=\"3500\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<line x1=\"0\" y1=\"3000\" x2=\"3500\" y2=\"3000\"/>"), std::string::npos);
  // The closing edge at 3500 m is no multiple of 1 km and the opening edge 0 is left out: three
  // lines across, three down.
  EXPECT_EQ(count(group(svg, "grid"), "<line "), 6u);
  EXPECT_NE(svg.find("viewBox=\"0 0 3500 3500\""), std::string::npos);
  // Self-contained: no link, script or style sheet of any kind.
  for (const char* outside : {"href", "<script", "<style", "url(", "<image", "<foreignObject"}) {
    EXPECT_EQ(svg.find(outside), std::string::npos) << outside;
  }
}

// The drop path, the jump and the landing share one title, so pointing at any of them tells the
// same.
TEST(MatchMap, HoverTitlesCarryTheNameAndTheRowsFigures) {
  const std::string svg = match_map_svg(ReplayDocument(squad_replay()), "match.m");
  const std::string title =
      "<title>선수0\n팀 0 · 플레이어 번호 0\n점프 40초 · x 30000 · y 50000 cm\n"
      "착지 53초 · x 30050 · y 54201 cm\n추정 sustained_ground_speed · 신뢰도 high</title>";
  EXPECT_EQ(count(svg, title), 3u) << "on the drop path, the jump and the landing";
  // The aircraft covers 10000 cm in 10 s and is at x 10000 at 20 s, so the line reaches x 0 at
  // 10.0 s, before the first sample.
  EXPECT_NE(svg.find("<title>수송기 경로 (직선 추정)\n시작 10.0초 · x 0 · y 50000 cm\n끝 "),
            std::string::npos);
}

// U+0001 is not allowed in XML even when escaped, so it is replaced by U+FFFD. The match id goes
// through the same escaping.
TEST(MatchMap, NamesFromTheReplayAreEscaped) {
  const std::string name = "<script>alert(\"&\")</script>\x01";
  const std::string svg = match_map_svg(ReplayDocument(squad_replay(name)), "match.<m>&");
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
  EXPECT_NE(svg.find("<title>&lt;script&gt;alert(&quot;&amp;&quot;)&lt;/script&gt;\uFFFD\n"),
            std::string::npos);
  EXPECT_NE(svg.find(">경기 match.&lt;m&gt;&amp;</text>"), std::string::npos);
}

// The short form works out the rows itself; the long one takes rows the caller already has. Both
// must give the same bytes.
TEST(MatchMap, TheToolsRowsAndTheReplayAloneDrawTheSamePicture) {
  const Json replay = squad_replay();
  const ReplayDocument document(replay);
  EXPECT_EQ(match_map_svg(document, "match.m", collect_landings(document, "match.m"),
                          collect_aircraft_path(document, "match.m")),
            match_map_svg(document, "match.m"));
}

TEST(MatchMap, AReplayThatCannotBeAnalysedFailsWithAKoreanMessage) {
  Json replay = squad_replay();
  // Empties player 1's events, which removes the Leave event. The map's message puts its own words
  // before the one collect_landings gives, label included.
  replay["p"][1]["v"] = {{"t", Json::array()}, {"e", Json::array()}};
  try {
    match_map_svg(ReplayDocument(replay), "match.m");
    FAIL() << "no failure";
  } catch (const ReplayFormatError& e) {
    EXPECT_STREQ(e.what(), "착지 지도를 그릴 수 없습니다: 선수1: 수송기 Leave 이벤트가 없습니다.");
  }
  // Without players there is nothing to fit the aircraft line to.
  replay["p"] = Json::array();
  EXPECT_THROW(match_map_svg(ReplayDocument(replay), "match.m"), ReplayFormatError)
      << "no aircraft samples";
}

// A 1 km grid would need about 10^10 lines each way. With a step of 10^9 km there are 9 each way
// inside the edges, 18 in all.
TEST(MatchMap, AHugeMapGetsACoarserGrid) {
  Json replay = squad_replay();
  replay["t"]["w"] = 1000000000000000;  // 10^10 km
  replay["t"]["h"] = 1000000000000000;
  const std::string svg = match_map_svg(ReplayDocument(replay), "match.m");
  EXPECT_EQ(count(group(svg, "grid"), "<line "), 18u);
  EXPECT_NE(svg.find(">격자 간격 1e+09 km</text>"), std::string::npos);
}

}  // namespace
}  // namespace collect_landings
