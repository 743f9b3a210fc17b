/*
 * Checks that a collector draws the landing map of an archived replay as SVG, and that it refuses
 * with the expected message when the match, its raw file or its content does not allow that. The
 * fixture puts one four-player replay into a scratch archive, and open() builds a collector on
 * that folder. Tests that need a damaged archive change the index entry or the raw file, write the
 * index and then open a new collector, in that order, so that the collector meets the change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "collector/collector.h"
#include "common/base64.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "gzip_maker.h"
#include "replay_collector/replay_payload.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using common::Json;
using test::refusal;
using test::TestArchive;

const std::string MATCH = "match.m-1";
using test::CHECK_PATH;
using test::NOT_ARCHIVED;
using test::RAW_CHANGED;
const std::string RAW_MISSING = "보관 폴더에 이 경기의 원본 파일이 없습니다.";
const std::string CANNOT_DRAW = "착지 지도를 그릴 수 없습니다: ";

// Integer division puts indexes 0 and 1 in team 0, and 2 and 3 in team 1. The "v" lists carry the
// jump at 40; with both lists empty the analysis refuses the replay, as the "no jump" case below
// shows.
Json player(int index, bool lands) {
  // On the aircraft line y = 50000 until the jump at 40, then down fast
  // (a landing of high confidence) or only drifting.
  Json t = {20.0, 30.0, 40.0}, x = {10000, 20000, 30000}, y = {50000, 50000, 50000};
  const std::vector<std::vector<double>> after =
      lands ? std::vector<std::vector<double>>{{41, 30000, 52000}, {53, 30050, 54201}}
            : std::vector<std::vector<double>>{{60, 30000, 50100}, {100, 30000, 50200}};
  for (const auto& sample : after) {
    t.push_back(sample[0]);
    // The sample table holds doubles; the casts make these positions integers like the first
    // three.
    x.push_back(static_cast<long>(sample[1]));
    y.push_back(static_cast<long>(sample[2]));
  }
  return {{"i", {{"n", "선수" + std::to_string(index)}, {"t", index / 2}}},
          {"p", {{"t", t}, {"x", x}, {"y", y}}},
          {"v", {{"t", {-20.0, 40.0}}, {"e", {0, 1}}}}};
}

// Wraps the document in three layers: gzip, Base64, then the JSON reply. The failure cases below
// break one layer or the document inside.
std::string response_of(const std::string& document_text) {
  return common::to_compact(
      Json{{"replayData", common::base64_encode(test_support::gzip_member(document_text))}});
}

// Four players of two teams on a 3.5 km map: a replay the analysis can draw.
Json squad() {
  return {{"o", {{"v", "v2"}, {"s", 1}}},
          {"m", Json::object()},
          {"t", {{"m", "Desert_Main"}, {"w", 350000}, {"h", 350000}}},
          {"p", {player(0, true), player(1, false), player(2, true), player(3, false)}}};
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search moves on by one character, so overlapping occurrences would count too.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Public: the cases below change its archive.
class MatchMap : public ::testing::Test {
 public:
  // add_raw() stores the raw file and its entry, and write() puts the index on disk; both must
  // happen before open().
  MatchMap() {
    archive.add_raw(MATCH, response_of(common::to_compact(squad())));
    archive.write();
  }

  Collector& open() {
    // The new collector is built before the old one is destroyed, and a reference from an earlier
    // call dangles from then on.
    collector_ = std::make_unique<Collector>(
        test::collector_options(scratch.path(), scratch / "archive"), clock);
    return *collector_;
  }

  fs::path raw_file() const { return scratch / "archive" / (MATCH + ".json"); }

  // The order matters: archive needs the scratch path, and collector_, declared last, is destroyed
  // before the clock it works with.
  test_support::ScratchDir scratch;
  common::ManualClock clock;
  TestArchive archive{scratch / "archive"};

 private:
  std::unique_ptr<Collector> collector_;
};

TEST_F(MatchMap, DrawsTheArchivedReplay) {
  const std::string svg = open().match_map(MATCH);
  // rfind() from position 0 can match only at the very start, so this tests the prefix.
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u)
      << svg.substr(0, 80);
  // Four circles, not two: the players who only drift get a landing mark as well.
  EXPECT_EQ(count(svg, "<circle class=\"landing "), 4u);
  EXPECT_NE(svg.find(">경기 match.m-1</text>"), std::string::npos);
}

TEST_F(MatchMap, OnlyMatchIdsOfTheCurrentArchive) {
  // An index edited outside the program may hold a key that is no match ID;
  // its entry is never read.
  archive.add_raw("match.m 1", response_of(common::to_compact(squad())));
  archive.write();
  Collector& collector = open();
  for (const std::string& wrong :
       {std::string("match.m-2"), std::string("match.m 1"), std::string("m-1"), std::string(),
        std::string("../match.m-1")}) {
    EXPECT_EQ(refusal([&] { collector.match_map(wrong); }), NOT_ARCHIVED) << wrong;
  }
  // The same collector has just known this match; after the folder change it must no longer find
  // it.
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(refusal([&] { collector.match_map(MATCH); }), NOT_ARCHIVED) << "another folder";
}

// A change to the archive after the match was archived, and the refusal.
struct Case {
  std::string name;
  std::function<void(MatchMap&)> change;
  std::string message;  // exactly, or the start of it after CANNOT_DRAW
};

// Changes the entry in memory only; archive.write() must follow before a collector can see it.
void set_entry(MatchMap& t, const char* key, const Json& value) {
  t.archive.entry(MATCH)[key] = value;
}

// The raw file replaced by `body`, with the entry's digest following it.
void rearchive(MatchMap& t, const std::string& body) { t.archive.add_raw(MATCH, body); }

TEST_F(MatchMap, TheRawFileMustBeTheArchivedOneInsideTheArchive) {
  // A byte copy of the raw file, so its digest fits the entry and only its place can be the reason
  // for a refusal.
  const fs::path outside = scratch / "outside.json";
  test_support::write_bytes(outside, test_support::read_bytes(raw_file()));
  // An existing folder inside the archive passes the path check and fails as a missing file,
  // whereas "." already fails the path check.
  fs::create_directory(scratch / "archive" / "sub");

  // The oversized body is one byte above MAX_BODY and has a matching digest, so its size alone
  // must refuse it.
  std::vector<Case> cases = {
      {"parent component", [](MatchMap& t) { set_entry(t, "file", "../outside.json"); },
       CHECK_PATH},
      {"absolute path", [&outside](MatchMap& t) { set_entry(t, "file", outside.string()); },
       CHECK_PATH},
      {"the folder itself", [](MatchMap& t) { set_entry(t, "file", "."); }, CHECK_PATH},
      {"a folder inside", [](MatchMap& t) { set_entry(t, "file", "sub"); }, RAW_MISSING},
      {"deleted", [](MatchMap& t) { fs::remove(t.raw_file()); }, RAW_MISSING},
      {"changed",
       [](MatchMap& t) {
         test_support::write_bytes(t.raw_file(), test_support::read_bytes(t.raw_file()) + " ");
       },
       RAW_CHANGED},
      {"no digest", [](MatchMap& t) { t.archive.entry(MATCH).erase("sha256"); }, RAW_CHANGED},
      {"no file name", [](MatchMap& t) { set_entry(t, "file", 7); }, RAW_CHANGED},
      {"larger than any response, its digest notwithstanding",
       [](MatchMap& t) { rearchive(t, std::string(MAX_BODY + 1, ' ')); }, RAW_CHANGED},
  };
  if (test_support::symbolic_links_allowed(scratch.path())) {
    fs::create_symlink(outside, scratch / "archive" / "leads-out.json");
    cases.push_back({"link to a file outside",
                     [](MatchMap& t) { set_entry(t, "file", "leads-out.json"); }, CHECK_PATH});
  }
  for (const Case& c : cases) {
    // A fresh index and raw file for each case, so that an entry edited or a file deleted by one
    // case does not reach the next.
    archive = TestArchive(scratch / "archive");
    archive.add_raw(MATCH, response_of(common::to_compact(squad())));
    c.change(*this);
    archive.write();
    EXPECT_EQ(refusal([&] { open().match_map(MATCH); }), c.message) << c.name;
  }
}

// In each case the digest follows the new body, so the file checks pass and the failure comes from
// decoding or analysis. That is why these messages carry the CANNOT_DRAW prefix and the refusals
// above do not.
TEST_F(MatchMap, AReplayThatCannotBeDrawnIsAMapFailure) {
  Json no_jump = squad();
  no_jump["p"][1]["v"] = {{"t", Json::array()}, {"e", Json::array()}};
  Json wrong_kind = squad();
  wrong_kind["t"] = "Desert_Main";
  std::string corrupt = test_support::gzip_member(common::to_compact(squad()));
  // Inverts the middle byte: the gzip header stays intact, and the damage shows only while the
  // data is unpacked.
  corrupt[corrupt.size() / 2] = static_cast<char>(~corrupt[corrupt.size() / 2]);
  // Well-formed JSON of MAX_DECODED + 2 bytes, just above the limit.
  const std::string huge = "[" + std::string(MAX_DECODED, ' ') + "]";

  const std::vector<Case> cases = {
      {"no jump", [&](MatchMap& t) { rearchive(t, response_of(common::to_compact(no_jump))); },
       "선수1: 수송기 Leave 이벤트가 없습니다."},
      {"a value of the wrong kind",
       [&](MatchMap& t) { rearchive(t, response_of(common::to_compact(wrong_kind))); }, ""},
      {"not a replay response", [](MatchMap& t) { rearchive(t, "{\"replayData\": 1}"); },
       "실제 replayData 응답이 아닙니다."},
      {"not Base64", [](MatchMap& t) { rearchive(t, "{\"replayData\": \"@@@@\"}"); }, ""},
      {"a damaged gzip stream",
       [&](MatchMap& t) {
         rearchive(t, common::to_compact(Json{{"replayData", common::base64_encode(corrupt)}}));
       },
       ""},
      {"more than the decoding limit", [&](MatchMap& t) { rearchive(t, response_of(huge)); },
       "압축 해제 크기가 20MB를 넘습니다."},
  };
  for (const Case& c : cases) {
    // No reset is needed here, as each change replaces both the body and its digest.
    c.change(*this);
    archive.write();
    const std::string message = refusal([&] { open().match_map(MATCH); });
    EXPECT_EQ(message.rfind(CANNOT_DRAW + c.message, 0), 0u) << c.name << ": " << message;
    // With an empty expected message the prefix check proves little, so some reason must follow
    // the prefix.
    EXPECT_GT(message.size(), CANNOT_DRAW.size()) << c.name;
  }
}

}  // namespace
}  // namespace replay_collector
