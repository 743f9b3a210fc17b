// Collector::save and its commit with an injected fetcher.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

#include "archive/archive_files.h"
#include "collector/collector.h"
#include "collector_metadata/rank_records.h"
#include "common/base64.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "gzip_maker.h"
#include "index_copy.h"
#include "platform/crypto.h"
#include "platform/http_client.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using common::Json;

const std::string HASH(64, 'a');

// A replay response for a document on the given map (none: no "t"."m").
std::string mapped_replay_response(const std::optional<Json>& map_id, int players = 2,
                                   const std::string& extra_members = "") {
  // Holds little more than the save needs. The players are empty objects because only their number
  // is looked at in these tests.
  Json document = {
      {"o", {{"v", "v2"}, {"s", 1}}}, {"m", Json::array()}, {"t", {{"w", 8}, {"h", 8}}}};
  // Without an ID the member is left out entirely, which is not the same as a null value.
  if (map_id) document["t"]["m"] = *map_id;
  document["p"] = Json::array();
  for (int i = 0; i < players; ++i) document["p"].push_back(Json::object());
  const std::string data =
      common::base64_encode(test_support::gzip_member(common::to_compact(document)));
  // The extra members are pasted in as raw text after "replayData", so they have to begin with a
  // comma, as in ", \"last\": [1]".
  return R"({"first": 1, "replayData": ")" + data + "\"" + extra_members + "}";
}

// Gives the keys in the order in which the object holds them, so that comparing two lists checks
// the order as well.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Runs Collector::save against a scratch folder, with prepared responses in place of the network
// and a clock that moves only when told to. Tests put a body into responses_, save, and then
// compare the files, the collector's index and the number of fetches.
class CollectorArchiveTest : public ::testing::Test {
 protected:
  // The constructor body runs after the members have been initialised, so make_collector can
  // already use the folder, the clock and the maps.
  CollectorArchiveTest() { collector_ = make_collector(); }

  // Can be called again to open the same folder anew. The fetcher refers to the fixture's maps, so
  // the fetch counts carry on across collectors.
  std::unique_ptr<Collector> make_collector() {
    CollectorOptions options;
    options.home = dir_.path();
    options.output = archive_;
    options.fetcher = [this](const std::string& match_id) {
      // Counted before the lookup, so a fetch that ends in 404 counts too.
      ++fetches_[match_id];
      const auto found = responses_.find(match_id);
      if (found == responses_.end()) throw platform::HttpStatusError(404, "HTTP 404");
      return found->second;
    };
    return std::make_unique<Collector>(std::move(options), clock_);
  }

  // Records a collector of the match in the archive folder's rank records and
  // opens the folder anew, so that the collector holds them.
  void add_records(const std::string& match_id, const std::string& nickname = "수집가") {
    const Json identity = {{"nickname", nickname},
                           {"provider", "steam"},
                           {"profile_hash", HASH},
                           {"identity_source", "bridge_profile"}};
    collector_metadata::RankRecords(archive_, clock_).add(identity, {match_id}, Json::object());
    collector_ = make_collector();
  }

  // Reads the index the collector holds in memory, while index_file reads the one on disk. Tests
  // compare the two to show that a commit changed both or neither.
  Json entry(const std::string& match_id) { return test::index_copy(*collector_).at(match_id); }
  Json index_file() {
    return common::parse_json(test_support::read_bytes(archive_ / "collector_index.json"));
  }
  std::string last_log() {
    // The empty string stands for a log without lines.
    const Json logs = collector_->state()["logs"];
    return logs.empty() ? "" : logs.back().get<std::string>();
  }
  fs::path raw_path(const std::string& match_id) { return archive_ / replay_file_name(match_id); }

  // archive_ is built from dir_, so dir_ comes first. collector_ comes last and is destroyed
  // first, while the clock and the maps used by its fetcher still exist.
  test_support::ScratchDir dir_;
  fs::path archive_ = dir_ / "archive";
  // Midnight UTC on 1 May 2026, which appears in the entries as "2026-05-01T00:00:00+00:00".
  common::ManualClock clock_{std::chrono::sys_days{std::chrono::year{2026} / 5 / 1}};
  std::map<std::string, std::string> responses_;
  std::map<std::string, int> fetches_;
  std::unique_ptr<Collector> collector_;
};

TEST_F(CollectorArchiveTest, NewMatchWithoutRecordsGetsASevenMemberEntryAndNoExports) {
  const std::string body = responses_["match.a"] = mapped_replay_response(Json("Desert_Main"), 3);
  EXPECT_EQ(collector_->state()["files"], Json::array());
  EXPECT_TRUE(collector_->save("match.a"));

  const std::string file = replay_file_name("match.a");
  // The raw file holds the response exactly as fetched, with its outer members and base64 text,
  // not the unpacked document.
  EXPECT_EQ(test_support::read_bytes(raw_path("match.a")), body);
  const Json expected = {{"match_id", "match.a"},
                         {"file", file},
                         {"map_id", "Desert_Main"},
                         {"players", 3},
                         {"map_name", "미라마"},
                         {"saved_at", "2026-05-01T00:00:00+00:00"},
                         {"sha256", platform::sha256_hex(body)}};
  EXPECT_EQ(entry("match.a"), expected);
  // Checks the order of the seven members on its own; the order in the file follows from it.
  EXPECT_EQ(keys_of(entry("match.a")), keys_of(expected));
  const Json index = {{"version", 2}, {"matches", {{"match.a", expected}}}};
  EXPECT_EQ(test_support::read_bytes(archive_ / "collector_index.json"),
            common::to_file_text(index, common::LineEnd::crlf));
  EXPECT_EQ(last_log(), "보관 완료 · 미라마 · 원본 3명 · " + file);
  // No collector is recorded for this match, so neither export is written.
  EXPECT_FALSE(fs::exists(archive_ / (replay_stem("match.a") + ".metadata.json")));
  EXPECT_FALSE(fs::exists(archive_ / (replay_stem("match.a") + ".upload.json")));
  EXPECT_EQ(collector_->state()["stored"], 1);
  EXPECT_EQ(collector_->state()["files"], Json::array({expected}));
}

TEST_F(CollectorArchiveTest, NewMatchWithRecordsGetsTenMembersAndBothExports) {
  // The response brings its own "collectorSchema" and a member after it. This shows whether the
  // upload export replaces the value where it stands and adds its new member at the end.
  responses_["match.a"] =
      mapped_replay_response(Json("Baltic_Main"), 2, R"(, "collectorSchema": 7, "last": [1])");
  add_records("match.a");
  // A record of another match, which must not find its way into this one; the single collector
  // below shows that.
  add_records("match.other");
  EXPECT_TRUE(collector_->save("match.a"));

  const Json stored = entry("match.a");
  // The seven members of a plain entry plus "collectors", "metadata_file" and "upload_file".
  EXPECT_EQ(stored.size(), 10u);
  const std::string stem = replay_stem("match.a");
  EXPECT_EQ(stored["metadata_file"], stem + ".metadata.json");
  EXPECT_EQ(stored["upload_file"], stem + ".upload.json");
  ASSERT_EQ(stored["collectors"].size(), 1u);
  EXPECT_EQ(stored["collectors"][0]["profile_hash"], HASH);
  EXPECT_EQ(index_file()["matches"]["match.a"], stored);

  const std::string metadata_text = test_support::read_bytes(archive_ / (stem + ".metadata.json"));
  // The metadata export repeats the collectors as the entry has them, profile hash included.
  EXPECT_EQ(metadata_text, common::to_file_text({{"collectorSchema", 1},
                                                 {"matchId", "match.a"},
                                                 {"collectors", stored["collectors"]}},
                                                common::LineEnd::crlf));
  const Json upload =
      common::parse_json(test_support::read_bytes(archive_ / (stem + ".upload.json")));
  EXPECT_EQ(keys_of(upload), (std::vector<std::string>{"first", "replayData", "collectorSchema",
                                                       "last", "collectorMetadata"}));
  // The 7 from the response has become 1 but has kept its place between "replayData" and "last".
  EXPECT_EQ(upload["collectorSchema"], 1);
  ASSERT_EQ(upload["collectorMetadata"].size(), 1u);
  // The profile hash stays in the folder's own files and is left out of the upload export. Apart
  // from that, the collectors are the same, as the next comparison shows.
  EXPECT_FALSE(upload["collectorMetadata"][0].contains("profile_hash"));
  Json without_hash = stored["collectors"][0];
  without_hash.erase("profile_hash");
  EXPECT_EQ(upload["collectorMetadata"][0], without_hash);
}

TEST_F(CollectorArchiveTest, IntactDuplicateIsNotFetchedAndTheIndexStaysWithoutRecords) {
  responses_["match.a"] = mapped_replay_response(Json("Neon_Main"));
  ASSERT_TRUE(collector_->save("match.a"));
  // A marker shows whether the index file is written again.
  test_support::write_bytes(archive_ / "collector_index.json", "marker");
  const Json before = entry("match.a");

  // False means that the match was already archived, not that the save failed; failures are
  // thrown.
  EXPECT_FALSE(collector_->save("match.a"));
  EXPECT_EQ(fetches_["match.a"], 1);
  EXPECT_EQ(test_support::read_bytes(archive_ / "collector_index.json"), "marker");
  EXPECT_EQ(entry("match.a"), before);
  EXPECT_EQ(last_log(), "중복 건너뜀 · match.a");
}

TEST_F(CollectorArchiveTest, IntactDuplicateWithRecordsRenewsTheCollectorMembersOnly) {
  const std::string body = responses_["match.a"] = mapped_replay_response(Json("Tiger_Main"));
  ASSERT_TRUE(collector_->save("match.a"));
  const Json before = entry("match.a");
  // The record arrives after the first save, so the entry still has seven members when the second
  // save begins.
  add_records("match.a");
  // An hour passes, so a renewed "saved_at" would differ from the old one.
  clock_.advance(3600);

  EXPECT_FALSE(collector_->save("match.a"));
  EXPECT_EQ(fetches_["match.a"], 1);
  const Json after = entry("match.a");
  EXPECT_EQ(after.size(), 10u);
  EXPECT_EQ(after["saved_at"], before["saved_at"]);
  EXPECT_EQ(after["sha256"], before["sha256"]);
  EXPECT_EQ(index_file()["matches"]["match.a"], after);
  EXPECT_TRUE(fs::exists(archive_ / after["metadata_file"].get<std::string>()));
  const Json upload = common::parse_json(
      test_support::read_bytes(archive_ / after["upload_file"].get<std::string>()));
  // Nothing was fetched a second time, so the replay data of the new export can only come from the
  // archived copy.
  EXPECT_EQ(upload["replayData"], common::parse_json(body)["replayData"]);
  EXPECT_EQ(last_log(), "중복 건너뜀 · match.a");
}

TEST_F(CollectorArchiveTest, ADamagedCopyIsDownloadedAgainAndItsEntryKeepsItsPlace) {
  // Each case damages the proof of an archived copy in one way: the file is missing, its content
  // does not fit the hash, the hash is missing, or the file lies outside the folder.
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"raw file deleted", [this] { fs::remove(raw_path("match.a")); }},
      {"raw file changed", [this] { test_support::write_bytes(raw_path("match.a"), "{}"); }},
      {"entry without sha256",
       [this] {
         Json index = index_file();
         index["matches"]["match.a"].erase("sha256");
         test_support::write_bytes(archive_ / "collector_index.json", common::to_file_text(index));
         // The edit is made in the file on disk, so the collector has to be built again to see it.
         collector_ = make_collector();
       }},
      // The same proof as the export's: a file outside the folder is no copy.
      {"entry naming an intact copy outside the archive folder",
       [this] {
         fs::copy_file(raw_path("match.a"), dir_ / "outside.json");
         fs::remove(raw_path("match.a"));
         Json index = index_file();
         index["matches"]["match.a"]["file"] = "../outside.json";
         test_support::write_bytes(archive_ / "collector_index.json", common::to_file_text(index));
         collector_ = make_collector();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied before the collector is built again. The other way round, it would
    // still hold the entries of the case before.
    fs::remove_all(archive_);
    collector_ = make_collector();
    fetches_.clear();
    responses_["match.a"] = mapped_replay_response(Json("Savage_Main"));
    responses_["match.b"] = mapped_replay_response(Json("Neon_Main"));
    ASSERT_TRUE(collector_->save("match.a"));
    // A second match after the first makes the position visible: removing match.a and adding it
    // again would give b, a.
    ASSERT_TRUE(collector_->save("match.b"));
    c.damage();
    // Moves the clock so that the new "saved_at" differs from the first one.
    clock_.advance(60);

    EXPECT_TRUE(collector_->save("match.a"));
    EXPECT_EQ(fetches_["match.a"], 2);
    EXPECT_EQ(keys_of(index_file()["matches"]), (std::vector<std::string>{"match.a", "match.b"}));
    EXPECT_EQ(entry("match.a")["saved_at"], common::utc_timestamp(clock_.utc_now()));
    EXPECT_EQ(entry("match.a")["sha256"], platform::sha256_hex(responses_["match.a"]));
    // The new copy goes to the usual name inside the folder, also where the entry had named a file
    // outside it.
    EXPECT_EQ(test_support::read_bytes(raw_path("match.a")), responses_["match.a"]);
  }
}

TEST_F(CollectorArchiveTest, ARawFileThatCannotBeReplacedFailsAndKeepsTheEntry) {
  responses_["match.a"] = mapped_replay_response(Json("Savage_Main"));
  ASSERT_TRUE(collector_->save("match.a"));
  const Json before = entry("match.a");
  fs::remove(raw_path("match.a"));
  // A folder in the place of the raw file is no intact copy, so a download follows, and the file
  // cannot be put over it.
  fs::create_directory(raw_path("match.a"));

  EXPECT_THROW(collector_->save("match.a"), common::IoError);
  // The second fetch took place, so the failure came from writing the file and not from an earlier
  // refusal.
  EXPECT_EQ(fetches_["match.a"], 2);
  // The old entry survives in memory and on disk, though its raw file is gone; the next save can
  // try again.
  EXPECT_EQ(entry("match.a"), before);
  EXPECT_EQ(index_file()["matches"]["match.a"], before);
}

TEST_F(CollectorArchiveTest, MapIdsAndTheirNames) {
  struct Case {
    std::optional<Json> map_id;
    Json expected_id;
    Json expected_name;
    std::string logged_name;
  };
  // A known ID gets its Korean name, an unlisted one serves as its own name, and a missing one
  // becomes "unknown". The number 7 stays a number in the entry and turns into text only in the
  // log line.
  const Case cases[] = {
      {Json("Desert_Main"), "Desert_Main", "미라마", "미라마"},
      {Json("Kiki_Main"), "Kiki_Main", "Kiki_Main", "Kiki_Main"},
      {std::nullopt, "unknown", "unknown", "unknown"},
      {Json(7), 7, 7, "7"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new ID for each case, so that no save is taken for a duplicate.
    const std::string id = "match.m" + std::to_string(++n);
    responses_[id] = mapped_replay_response(c.map_id, 1);
    ASSERT_TRUE(collector_->save(id));
    EXPECT_EQ(entry(id)["map_id"], c.expected_id);
    EXPECT_EQ(entry(id)["map_name"], c.expected_name);
    EXPECT_EQ(last_log(), "보관 완료 · " + c.logged_name + " · 원본 1명 · " + replay_file_name(id));
  }
}

TEST_F(CollectorArchiveTest, NothingIsWrittenWhenTheFetchOrTheValidationFails) {
  // A web page where JSON is expected: the fetch succeeds and the validation refuses the body.
  responses_["match.bad"] = "<html>login</html>";
  EXPECT_THROW(collector_->save("match.bad"), common::ValidationError);
  // No response is prepared for this ID, so the fetcher throws, and its error reaches the caller
  // unchanged.
  EXPECT_THROW(collector_->save("match.missing"), platform::HttpStatusError);
  // Not even the folder is created, so the response is validated before the first write.
  EXPECT_FALSE(fs::exists(archive_));
  EXPECT_EQ(collector_->state()["stored"], 0);
}

TEST_F(CollectorArchiveTest, AFailedCommitLeavesTheIndexAndEntriesAsTheyWere) {
  responses_["match.a"] = mapped_replay_response(Json("Baltic_Main"));
  add_records("match.a");
  const std::string stem = replay_stem("match.a");
  // A folder where the upload export's temporary file must go.
  fs::create_directories(archive_ / (stem + ".upload.json.tmp"));

  EXPECT_THROW(collector_->save("match.a"), common::IoError);
  // The raw file and the metadata export are already written when the upload export fails. The
  // index is still missing, so the match does not count as archived.
  EXPECT_TRUE(fs::exists(raw_path("match.a")));
  EXPECT_TRUE(fs::exists(archive_ / (stem + ".metadata.json")));
  EXPECT_FALSE(fs::exists(archive_ / "collector_index.json"));
  EXPECT_EQ(collector_->state()["stored"], 0);
  EXPECT_EQ(last_log(), "");

  // The next save finds no entry, downloads again and completes.
  fs::remove(archive_ / (stem + ".upload.json.tmp"));
  EXPECT_TRUE(collector_->save("match.a"));
  // The raw file left by the first attempt is not taken for a copy, since no entry vouches for it;
  // hence the second fetch.
  EXPECT_EQ(fetches_["match.a"], 2);
  EXPECT_EQ(index_file()["matches"]["match.a"], entry("match.a"));
}

TEST_F(CollectorArchiveTest, AFailedCommitOnTheDuplicatePathIsNotLoggedAsSkipped) {
  responses_["match.a"] = mapped_replay_response(Json("Baltic_Main"));
  ASSERT_TRUE(collector_->save("match.a"));
  const Json before = entry("match.a");
  add_records("match.a");
  // Blocks the temporary file of the index, so the commit fails at the index itself.
  fs::create_directories(archive_ / "collector_index.json.tmp");

  EXPECT_THROW(collector_->save("match.a"), common::IoError);
  // The archived copy was found intact, so the failure happened on the path without a download.
  EXPECT_EQ(fetches_["match.a"], 1);
  EXPECT_EQ(entry("match.a"), before);
  // The line about the skipped duplicate may be written only once the commit has succeeded.
  EXPECT_NE(last_log(), "중복 건너뜀 · match.a");
}

TEST_F(CollectorArchiveTest, TheFetchRunsWithoutTheCollectorLock) {
  // While the download runs, a request on another thread gets its answer.
  bool lock_was_free = false;
  // Declared out here because the thread outlives the fetcher call that starts it; a joinable
  // thread that is destroyed ends the program.
  std::thread request;
  CollectorOptions options;
  options.home = dir_.path();
  options.output = archive_;
  // The fetcher has to be in the options before the collector exists, so it reaches it through
  // this pointer, which is set before save is called.
  Collector* self = nullptr;
  options.fetcher = [&](const std::string&) {
    std::packaged_task<void()> state([&] { self->state(); });
    // The future has to be taken before the task is moved into the thread.
    std::future<void> answered = state.get_future();
    request = std::thread(std::move(state));
    // If save held the lock here, state() could not return until the fetch was over. The time
    // limit turns that deadlock into a failed test.
    lock_was_free = answered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    return mapped_replay_response(Json("Baltic_Main"));
  };
  Collector collector(std::move(options), clock_);
  self = &collector;
  EXPECT_TRUE(collector.save("match.a"));
  // Joined only after save has returned, when the lock is free in either case, so the join cannot
  // hang on it.
  request.join();
  EXPECT_TRUE(lock_was_free);
}

}  // namespace
}  // namespace replay_collector
