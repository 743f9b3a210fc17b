/*
 * Checks how a Collector starts up and what it reports before and during a run. Most tests write
 * index or record files into a scratch folder, construct a Collector over it, and compare the
 * snapshot from state() or the kind of exception thrown. The constructor does the loading, so the
 * files must be in place before the object is built, and damaged input shows up as a failed
 * construction. The CollectorRun tests start a run and move the fixture's clock instead of waiting
 * for real time.
 */
#include "collector/collector.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/errors.h"
#include "common/json_write.h"
#include "index_copy.h"
#include "run_harness.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;

// Expected only when "matches" is present but is not an object. The other index failures are
// checked by exception type alone.
constexpr const char* DAMAGED =
    "기존 보관 목록을 읽지 못했습니다. 원본을 보존한 뒤 관리자에게 문의하세요.";

CollectorOptions options_for(const fs::path& home, const fs::path& output) {
  CollectorOptions options;
  options.home = home;
  options.output = output;
  return options;
}

// The file name is derived from the ID, so entry("match.7") names "match.7.json". The files test
// overwrites that one field to tell a changed entry from a moved one.
common::Json entry(const std::string& id) { return {{"match_id", id}, {"file", id + ".json"}}; }

void write_index(const fs::path& folder, const common::Json& matches) {
  test_support::write_bytes(folder / "collector_index.json",
                            common::to_file_text({{"version", 1}, {"matches", matches}}));
}

TEST(Collector, FreshFolderThatDoesNotExist) {
  test_support::ScratchDir scratch;
  const fs::path output = scratch / "missing" / "archive";
  Collector collector(options_for(scratch.path(), output));
  const common::Json state = collector.state();

  std::vector<std::string> keys;
  // Keys are gathered in iteration order, so the comparison fixes the order of the snapshot's
  // fields as well as their names. Adding, removing or moving a field in state() fails here.
  for (const auto& [key, value] : state.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"upload",
                                            "phase",
                                            "completed",
                                            "total",
                                            "stored",
                                            "extension_folder",
                                            "collector",
                                            "busy",
                                            "waiting",
                                            "message",
                                            "logs",
                                            "folder",
                                            "files",
                                            "collector_records",
                                            "metadata_records",
                                            "profiles",
                                            "known_accounts",
                                            "detected_accounts",
                                            "scan_seconds_left",
                                            "last_result"}));
  EXPECT_EQ(state["collector_records"], common::Json::array());
  EXPECT_EQ(state["metadata_records"], 0);
  EXPECT_EQ(state["known_accounts"], common::Json::array());
  EXPECT_EQ(state["phase"], "ready");
  EXPECT_EQ(state["stored"], 0);
  EXPECT_EQ(state["files"], common::Json::array());
  EXPECT_EQ(state["message"], "경기 링크를 넣거나 Bridge 경기 목록을 연결하세요.");
  EXPECT_EQ(state["logs"], common::Json::array());
  EXPECT_EQ(state["waiting"], false);
  EXPECT_EQ(state["scan_seconds_left"], 0);
  EXPECT_TRUE(state["last_result"].is_null());
  EXPECT_EQ(state["collector"], "2.2.0");
  EXPECT_EQ(state["folder"], output.string());
  EXPECT_EQ(state["extension_folder"], (scratch.path() / "bridge_companion_extension").string());
  // Constructing a Collector and reading its state must leave the disk alone: not even the parent
  // of the archive folder is created.
  EXPECT_FALSE(fs::exists(scratch / "missing"));
}

TEST(Collector, RelativeOutputIsMadeAbsoluteThroughLinks) {
  test_support::ScratchDir scratch;
  if (!test_support::symbolic_links_allowed(scratch.path())) {
    GTEST_SKIP() << "this system refuses symbolic links";
  }
  // Only "real" is created. "sub" stays absent, so the constructor has to resolve links in the
  // part of the path that exists and append the rest.
  fs::create_directories(scratch / "real");
  fs::create_directory_symlink(scratch / "real", scratch / "link");
  // The working directory belongs to the whole process, so it is changed just for the
  // construction. Putting it back before archive_folder() is called also proves that the relative
  // path was resolved in the constructor, not on later use.
  const fs::path previous = fs::current_path();
  fs::current_path(scratch.path());
  Collector collector(options_for(scratch.path(), "link/sub/"));
  fs::current_path(previous);
  EXPECT_EQ(collector.archive_folder(), fs::canonical(scratch / "real") / "sub");
}

TEST(Collector, LogKeepsTheLastSixtyMessages) {
  test_support::ScratchDir scratch;
  Collector collector(options_for(scratch.path(), scratch / "archive"));
  for (int i = 1; i <= 61; ++i) collector.log("line " + std::to_string(i));
  const common::Json state = collector.state();
  ASSERT_EQ(state["logs"].size(), 60u);
  EXPECT_EQ(state["logs"].front(), "line 2");
  EXPECT_EQ(state["logs"].back(), "line 61");
  EXPECT_EQ(state["message"], "line 61");
}

TEST(Collector, FilesListTheNewestHundredEntriesFirst) {
  test_support::ScratchDir scratch;
  common::Json matches = common::Json::object();
  for (int i = 1; i <= 150; ++i) {
    const std::string id = "match." + std::to_string(i);
    matches[id] = entry(id);
  }
  matches["match.7"]["file"] = "replaced.json";  // keeps its place in the index
  write_index(scratch / "archive", matches);

  Collector collector(options_for(scratch.path(), scratch / "archive"));
  const common::Json state = collector.state();
  // The count covers the whole index while the list is capped. With 150 entries listed from the
  // newest, 100 places run from match.150 down to match.51.
  EXPECT_EQ(state["stored"], 150);
  ASSERT_EQ(state["files"].size(), 100u);
  EXPECT_EQ(state["files"].front()["match_id"], "match.150");
  EXPECT_EQ(state["files"].back()["match_id"], "match.51");
  // The reply text is the one-line form of that value, whatever parts of it
  // were serialised before.
  EXPECT_EQ(collector.state_text(), common::to_compact(state));
}

TEST(Collector, IndexLoading) {
  struct Case {
    const char* name;
    std::string index_text;
    std::size_t entries;
  };
  // Neither the version number nor the shape of an entry is checked on loading: version 9 is
  // accepted, and match.a counts as an entry although its value is the number 1.
  const Case loading[] = {
      {"empty matches", R"({"matches": {}})", 0},
      {"other keys ignored", R"({"version": 9, "matches": {"match.a": 1, "match.b": {}}})", 2},
  };
  for (const Case& c : loading) {
    SCOPED_TRACE(c.name);
    test_support::ScratchDir scratch;
    test_support::write_bytes(scratch / "archive" / "collector_index.json", c.index_text);
    Collector collector(options_for(scratch.path(), scratch / "archive"));
    EXPECT_EQ(test::index_copy(collector).size(), c.entries);
  }

  test_support::ScratchDir scratch;
  // A directory stands where the index file would be. It is treated like a missing index, giving
  // an empty collection instead of an error.
  fs::create_directories(scratch / "archive" / "collector_index.json");
  Collector with_folder(options_for(scratch.path(), scratch / "archive"));
  EXPECT_TRUE(test::index_copy(with_folder).empty());
}

TEST(Collector, IndexKeepsStoredOrder) {
  test_support::ScratchDir scratch;
  // The IDs are stored in reverse alphabetical order, so a container that sorts its keys would put
  // match.a first and fail the next checks.
  test_support::write_bytes(scratch / "archive" / "collector_index.json",
                            R"({"matches": {"match.z": {"n": 1}, "match.a": {"n": 2}}})");
  Collector collector(options_for(scratch.path(), scratch / "archive"));
  EXPECT_EQ(test::index_copy(collector).begin().key(), "match.z");
  // The list runs from the last stored entry backwards, so its first item is the value of match.a.
  EXPECT_EQ(collector.state()["files"][0], (common::Json{{"n", 2}}));
}

// Tells which handler in failure_kind took the exception; unexpected stands for a standard
// exception that is neither of the two project types.
enum class Kind { validation, io, unexpected };

// Constructs a Collector that is meant to fail, stores the exception text in message and returns
// its kind. The std::exception handler comes last because, placed earlier, it would also take the
// project errors that derive from it. If construction succeeds, message is left as it was and the
// test is marked failed, so the returned value cannot pass for a real "unexpected" result.
Kind failure_kind(const fs::path& home, const fs::path& output, std::string& message) {
  try {
    Collector collector(options_for(home, output));
  } catch (const common::ValidationError& error) {
    message = error.what();
    return Kind::validation;
  } catch (const common::IoError& error) {
    message = error.what();
    return Kind::io;
  } catch (const std::exception& error) {
    message = error.what();
    return Kind::unexpected;
  }
  ADD_FAILURE() << "construction did not fail";
  return Kind::unexpected;
}

TEST(Collector, IndexLoadingFailures) {
  struct Case {
    const char* name;
    std::string index_text;
    Kind kind;
    const char* message;  // checked when given
  };
  // Three groups: a "matches" value of the wrong type gives the fixed message, a missing key or a
  // top level that is not an object gives some other standard exception, and text that cannot be
  // read as plain UTF-8 JSON gives a ValidationError. The byte-order mark precedes otherwise valid
  // JSON, so the mark alone causes that refusal.
  const Case cases[] = {
      {"matches is an array", R"({"matches": []})", Kind::validation, DAMAGED},
      {"matches is null", R"({"matches": null})", Kind::validation, DAMAGED},
      {"matches is text", R"({"matches": "x"})", Kind::validation, DAMAGED},
      {"no matches key", R"({"version": 1})", Kind::unexpected, nullptr},
      {"top level is an array", R"([{"matches": {}}])", Kind::unexpected, nullptr},
      {"byte-order mark", "\xEF\xBB\xBF{\"matches\": {}}", Kind::validation, nullptr},
      {"invalid UTF-8", "{\"matches\": {\"\xFF\": 1}}", Kind::validation, nullptr},
      {"not JSON", "{\"matches\": ", Kind::validation, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchDir scratch;
    const fs::path index = scratch / "archive" / "collector_index.json";
    test_support::write_bytes(index, c.index_text);
    std::string message;
    EXPECT_EQ(failure_kind(scratch.path(), scratch / "archive", message), c.kind);
    if (c.message) {
      EXPECT_EQ(message, c.message);
    }
    // A refused index must stay byte for byte as it was, since the message asks the user to
    // preserve the original.
    EXPECT_EQ(test_support::read_bytes(index), c.index_text);
  }
}

TEST(Collector, RankRecordsAreOpenedBeforeTheIndex) {
  test_support::ScratchDir scratch;
  // Both files are damaged on purpose. Only the first one opened can raise its error, so the
  // message below reveals the order; with the order swapped it would be DAMAGED.
  test_support::write_bytes(scratch / "archive" / "collector_index.json", R"({"matches": []})");
  test_support::write_bytes(scratch / "archive" / "collector_records.json", R"({"records": []})");
  std::string message;
  EXPECT_EQ(failure_kind(scratch.path(), scratch / "archive", message), Kind::validation);
  EXPECT_EQ(message, "기존 수집자 기록을 읽지 못했습니다.");
}

TEST(Collector, UnreadableIndexIsAnIoError) {
  test_support::ScratchDir scratch;
  const fs::path index = scratch / "archive" / "collector_index.json";
  test_support::write_bytes(index, R"({"matches": {}})");
  fs::permissions(index, fs::perms::none);
  // Privileged users, and Windows (where the permissions only mark the file
  // read-only), read it all the same.
  if (std::ifstream(index, std::ios::binary)) {
    GTEST_SKIP() << "file permissions do not apply to this user";
  }
  std::string message;
  EXPECT_EQ(failure_kind(scratch.path(), scratch / "archive", message), Kind::io);
}

using CollectorRun = run_harness::RunTest;

TEST_F(CollectorRun, ScanSecondsLeftTruncateTowardZero) {
  // The fraction shows that the value is cut, not rounded: 74.6 reads as 74. After 74 seconds 0.6
  // remains and reads as 0, and once the window has passed the value stays 0 instead of going
  // negative.
  collector().start(std::nullopt, 74.6, "", true);
  EXPECT_EQ(collector().state()["scan_seconds_left"], 74);
  clock.advance(74.0);
  EXPECT_EQ(collector().state()["scan_seconds_left"], 0);
  clock.advance(10.0);
  EXPECT_EQ(collector().state()["scan_seconds_left"], 0);
}

TEST_F(CollectorRun, DetectedAccountsAndWaiting) {
  EXPECT_EQ(collector().state()["waiting"], false);
  collector().start(std::nullopt, SCAN_SECONDS, "", true);
  const std::string nonce = pending_nonce();
  const common::Json profile = {
      {"nickname", "가나"}, {"provider", "kakao"}, {"profile_hash", std::string(64, 'c')}};
  // A hand-over without a profile still counts as an account and is listed under a placeholder
  // name, so two hand-overs give two profiles with 2 and 1 matches.
  ASSERT_TRUE(collector().receive(nonce, {"match.a", "match.b"}, nullptr, nullptr));
  ASSERT_TRUE(collector().receive(nonce, {"match.c"}, profile, nullptr));
  const common::Json state = collector().state();
  EXPECT_EQ(common::to_compact(state["detected_accounts"]),
            R"([{"nickname": "이름 미확인", "matches": 2}, {"nickname": "가나", "matches": 1}])");
  EXPECT_EQ(state["profiles"], 2);
  EXPECT_EQ(state["waiting"], true);
  collector().stop();
  // Read straight after stop(), without waiting for the run to finish, so waiting must already be
  // false when stop() returns.
  EXPECT_EQ(collector().state()["waiting"], false);
}

TEST(Collector, StopWithoutRunOnlyCancels) {
  test_support::ScratchDir scratch;
  Collector collector(options_for(scratch.path(), scratch / "archive"));
  // With no run to end, stop() sets the stop flag and nothing else that shows: the phase stays
  // "ready" instead of turning to "cancelled", and the opening message is kept.
  collector.stop();
  EXPECT_TRUE(collector.stop_requested());
  EXPECT_FALSE(collector.pending_nonce().has_value());
  const common::Json state = collector.state();
  EXPECT_EQ(state["phase"], "ready");
  EXPECT_EQ(state["waiting"], false);
  EXPECT_EQ(state["message"], "경기 링크를 넣거나 Bridge 경기 목록을 연결하세요.");
}

}  // namespace
}  // namespace replay_collector
