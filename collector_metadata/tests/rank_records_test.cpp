/*
 * Runs RankRecords against real files in scratch folders and checks both what it holds in memory
 * and the exact bytes it leaves on disk. The usual path is to open a store on the fixture's output
 * folder, add match ids for a bridge or manual identity with a map of rank snapshots, then compare
 * the records, the CSV history and the lookups. The clock moves by hand, so collection times can
 * be written out as constants. Opening again on the same folder shows what survives a reload.
 * Failures are provoked with blocked paths, damaged content or a writer that throws.
 */
#include "collector_metadata/rank_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>

#include "collector_metadata/history_csv.h"
#include "common/errors.h"
#include "metadata_test_helpers.h"
#include "scratch_dir.h"

namespace collector_metadata {
namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::write_bytes;
using testing::json;

// The default of bridge(), so two calls with different nicknames and no hash of their own describe
// the same account.
const std::string PROFILE_HASH = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// T0 is the text form of at_t0() and T1 is the text after advance(60), so a change to one of the
// three needs the others changed too.
const std::string T0 = "2024-05-01T03:04:05+00:00";
const std::string T1 = "2024-05-01T03:05:05+00:00";
// The file starts with a UTF-8 byte order mark and its lines end in CR LF. The escape \xBF stops
// at "n" because that is no hex digit; a first column starting with a to f would be swallowed by
// it unless the literal were split.
const std::string CSV_HEADER =
    "\xEF\xBB\xBFnickname,provider,match_id,rank_status,tier_after,subtier_after,rp_before,"
    "rp_after,rp_change,start_time,game_mode,collected_at,rank_source,identity_source\r\n";

// Has to name the same instant as T0.
std::chrono::system_clock::time_point at_t0() {
  using namespace std::chrono;
  // sys_days counts in UTC, so the result doesn't depend on the time zone of the machine running
  // the tests.
  return sys_days{year{2024} / 5 / 1} + hours{3} + minutes{4} + seconds{5};
}

// An identity that carries a profile hash. Records are matched by the account behind it, so a
// changed nickname alone makes no new record.
common::Json bridge(const std::string& nickname, const std::string& hash = PROFILE_HASH,
                    const std::string& provider = "kakao") {
  return {{"nickname", nickname},
          {"provider", provider},
          {"profile_hash", hash},
          {"identity_source", "bridge_visible_profile"}};
}

// An identity without a hash, which leaves the nickname, compared without regard to case, to tell
// accounts apart.
common::Json manual(const std::string& nickname) {
  return {{"nickname", nickname},
          {"provider", "unknown"},
          {"profile_hash", nullptr},
          {"identity_source", "manual"}};
}

// The members' order matters: output is built from dir, so dir must come first. Stores read this
// clock on later adds too, which is why advance() affects them after opening, and so the fixture
// must outlive each store opened from it.
struct Store {
  test_support::ScratchDir dir;
  common::ManualClock clock{at_t0()};
  fs::path output = dir / "archive";

  // Reads output at the time of the call, so a test that wants another folder must change it
  // before opening. A second call gives an independent store that loads whatever the first one
  // wrote.
  RankRecords open(AtomicWriter writer = common::atomic_write_parts) {
    return RankRecords(output, clock, std::move(writer));
  }
  std::string records_file() const { return read_bytes(output / "collector_records.json"); }
  std::string history_file() const { return read_bytes(output / "collector_history.csv"); }
};

// Pins key order, indentation, line ends and escaping. The expected texts are written by hand
// rather than produced by the project's writers, so a change in those writers shows here.
TEST(RankRecords, WritesByteExactFiles) {
  Store s;
  RankRecords store = s.open();
  const auto ranks = json(R"({"match.b": {
      "matchId": "match.b", "startTime": "2024-05-01T10:00:00Z", "map": "Erangel",
      "partyType": "squad, duo", "leagueType": "competitive",
      "rankBeforeMatch": {"tier": "Gold", "subTier": "2"},
      "rankAfterMatch": {"tier": "Gold", "subTier": "1"},
      "rankPointsBeforeMatch": 100, "rankPointsAfterMatch": 75,
      "wasRankPointPlacementMatch": false, "wasRankPointFinalPlacementMatch": null}})");
  // Only match.b has a snapshot. match.a is still counted and stored, with its rank fields null
  // and its status unavailable.
  EXPECT_EQ(store.add(bridge("=배그"), {"match.b", "match.a"}, ranks), 2u);
  // Moves the clock from T0 to T1, so the third record carries another collection time than the
  // first two.
  s.clock.advance(60);
  EXPECT_EQ(store.add(manual("Tester"), {"match.a"}, common::Json::object()), 1u);

  // Records stand in the order they were added, not sorted by key or time. The change is after
  // minus before, 75 - 100 = -25, and partyType is stored as game_mode. Lines end in LF, and
  // nothing follows the closing brace.
  EXPECT_EQ(s.records_file(), R"({
  "version": 1,
  "records": {
    "d74ca05b1a123b13d9a4e5ccdc3e458b9f359c48ef5989f615212e4bc746d797": {
      "nickname": "=배그",
      "provider": "kakao",
      "profile_hash": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "identity_source": "bridge_visible_profile",
      "match_id": "match.b",
      "collected_at": "2024-05-01T03:04:05+00:00",
      "last_collected_at": "2024-05-01T03:04:05+00:00",
      "rank_source": "bridge_authenticated_match_list",
      "rank_status": "recorded",
      "rank_before": {
        "tier": "Gold",
        "subTier": "2"
      },
      "rank_after": {
        "tier": "Gold",
        "subTier": "1"
      },
      "rp_before": 100,
      "rp_after": 75,
      "rp_change": -25,
      "start_time": "2024-05-01T10:00:00Z",
      "map_id": "Erangel",
      "game_mode": "squad, duo",
      "placement_match": false,
      "final_placement_match": null
    },
    "4544883d2c64a233c90b5f830d9913e10d6c04f086c1d68259006be30cc0937c": {
      "nickname": "=배그",
      "provider": "kakao",
      "profile_hash": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "identity_source": "bridge_visible_profile",
      "match_id": "match.a",
      "collected_at": "2024-05-01T03:04:05+00:00",
      "last_collected_at": "2024-05-01T03:04:05+00:00",
      "rank_source": "unavailable",
      "rank_status": "unavailable",
      "rank_before": null,
      "rank_after": null,
      "rp_before": null,
      "rp_after": null,
      "rp_change": null,
      "start_time": null,
      "map_id": null,
      "game_mode": null,
      "placement_match": null,
      "final_placement_match": null
    },
    "83364dc3ed83d0f3aff1dc284d783b06a9cf889a06d90d83d59e9d7cf1d27288": {
      "nickname": "Tester",
      "provider": "unknown",
      "profile_hash": null,
      "identity_source": "manual",
      "match_id": "match.a",
      "collected_at": "2024-05-01T03:05:05+00:00",
      "last_collected_at": "2024-05-01T03:05:05+00:00",
      "rank_source": "unavailable",
      "rank_status": "unavailable",
      "rank_before": null,
      "rank_after": null,
      "rp_before": null,
      "rp_after": null,
      "rp_change": null,
      "start_time": null,
      "map_id": null,
      "game_mode": null,
      "placement_match": null,
      "final_placement_match": null
    }
  }
})");
  // The rows follow history order, so Tester moves ahead of match.a of the first account although
  // it was stored last. A nickname starting with "=" gets an apostrophe in front so that a
  // spreadsheet doesn't take it for a formula, while the number -25 stays bare. A field with a
  // comma is quoted, and null becomes an empty field.
  EXPECT_EQ(s.history_file(),
            CSV_HEADER +
                "'=배그,kakao,match.b,recorded,Gold,1,100,75,-25,2024-05-01T10:00:00Z,"
                "\"squad, duo\",2024-05-01T03:04:05+00:00,bridge_authenticated_match_list,"
                "bridge_visible_profile\r\n"
                "Tester,unknown,match.a,unavailable,,,,,,,,2024-05-01T03:05:05+00:00,unavailable,"
                "manual\r\n"
                "'=배그,kakao,match.a,unavailable,,,,,,,,2024-05-01T03:04:05+00:00,unavailable,"
                "bridge_visible_profile\r\n");
  // Both files are written under temporary names first, and neither name may remain after a
  // successful add.
  EXPECT_FALSE(fs::exists(s.output / "collector_records.json.tmp"));
  EXPECT_FALSE(fs::exists(s.output / "collector_history.csv.tmp"));

  // The snapshot shows the nickname as stored, in history order.
  const auto shown = store.collector_records();
  // An ASSERT, because the lines below index into the array.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]["match_id"], "match.b");
  EXPECT_EQ(shown[0]["nickname"], "=배그");
  EXPECT_EQ(shown[1]["nickname"], "Tester");
  // The snapshot carries the complete stored record, the same 19 members as in the file above.
  EXPECT_EQ(shown[0].size(), 19u);

  // A new store reads back what was written.
  EXPECT_EQ(s.open().records(), store.records());
}

// Covers the three forms of a missing identity: an empty optional, JSON null and an empty object.
// Each must return before the output folder is created.
TEST(RankRecords, AddWithoutIdentityTouchesNothing) {
  Store s;
  RankRecords store = s.open();
  EXPECT_EQ(store.add(std::nullopt, {"match.a"}, common::Json::object()), 0u);
  EXPECT_EQ(store.add(common::Json(), {"match.a"}, common::Json::object()), 0u);
  EXPECT_EQ(store.add(common::Json::object(), {"match.a"}, common::Json::object()), 0u);
  EXPECT_FALSE(fs::exists(s.output));
  EXPECT_TRUE(store.records().empty());
}

// Unlike a missing identity, an empty id list still goes through the write, so both files exist
// afterwards with no entries.
TEST(RankRecords, AddWithNoIdsStillWritesBothFiles) {
  Store s;
  // Two missing levels, so add has to create the parent folder as well. Set before open(), which
  // takes the path.
  s.output = s.dir / "new" / "archive";
  RankRecords store = s.open();
  EXPECT_EQ(store.add(manual("a"), {}, common::Json::object()), 0u);
  EXPECT_EQ(s.records_file(), "{\n  \"version\": 1,\n  \"records\": {}\n}");
  EXPECT_EQ(s.history_file(), CSV_HEADER);
}

// The result counts the ids processed, not the records created: the second match.a merges into the
// first, giving 2 processed and 1 stored.
TEST(RankRecords, RepeatedIdsAreCountedAndMergedAgain) {
  Store s;
  RankRecords store = s.open();
  EXPECT_EQ(store.add(manual("a"), {"match.a", "match.a"}, common::Json::object()), 2u);
  EXPECT_EQ(store.metadata_records(), 1u);
}

// The members text must not be empty, or the comma before it would make the JSON invalid. matchId
// stays "match.a" even where a test files the snapshot under another id; the id passed to add is
// the one that gets stored.
common::Json snapshot_with(const std::string& members) {
  return json(R"({"matchId": "match.a", )" + members + "}");
}

// Describes two collections of one match by one account and the record that must be left after
// them.
struct Recollection {
  std::string name;
  std::string first;   // snapshot members of the first collection, "" for none
  std::string second;  // snapshot members of the second collection, "" for none
  std::string status;  // expected status afterwards
  bool kept;           // the first record stays, only last_collected_at changes
};

// A recorded, unranked or placement status survives a second collection that yields only
// unavailable, as when a snapshot has nothing but a competitive league type. In the other cases
// the new data replaces the old, so not_applicable can overwrite recorded but is itself
// overwritten by unavailable.
TEST(RankRecords, KeepsKnownStatusWhenCollectedAgainWithoutRank) {
  const std::string GOLD = R"("rankAfterMatch": {"tier": "Gold", "subTier": "1"})";
  const Recollection cases[] = {
      {"recorded_then_none", GOLD, "", "recorded", true},
      {"unranked_then_none", R"("rankAfterMatch": {"tier": "Unranked", "subTier": null})", "",
       "unranked", true},
      {"placement_then_none", R"("wasRankPointPlacementMatch": true)", "", "placement", true},
      {"recorded_then_competitive_only", GOLD, R"("leagueType": "competitive")", "recorded", true},
      {"not_applicable_then_none", R"("leagueType": "normal")", "", "unavailable", false},
      {"unavailable_then_none", "", "", "unavailable", false},
      {"unavailable_then_rank", "", GOLD, "recorded", false},
      {"recorded_then_not_applicable", GOLD, R"("leagueType": "normal")", "not_applicable", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store s;
    RankRecords store = s.open();
    // An empty text gives a map without the match, which is different from a snapshot that is
    // present but holds no rank.
    const auto ranks = [](const std::string& members) {
      return members.empty() ? common::Json::object()
                             : common::Json{{"match.a", snapshot_with(members)}};
    };
    store.add(bridge("First"), {"match.a"}, ranks(c.first));
    // A copy taken before the second add, so that the later comparison has the untouched first
    // record.
    const common::Json before = store.records().front();
    s.clock.advance(60);
    // The same Bridge account under another nickname keeps its record key.
    store.add(bridge("Second"), {"match.a"}, ranks(c.second));
    ASSERT_EQ(store.metadata_records(), 1u);
    const common::Json after = store.records().front();
    EXPECT_EQ(after["rank_status"], c.status);
    // The first collection time is kept even when the rest of the record is replaced; only the
    // last one moves to T1.
    EXPECT_EQ(after["collected_at"], T0);
    EXPECT_EQ(after["last_collected_at"], T1);
    if (c.kept) {
      // Comparing the whole record also proves that the nickname stays "First", although the
      // second collection came under "Second".
      common::Json expected = before;
      expected["last_collected_at"] = T1;
      EXPECT_EQ(after, expected);
    } else {
      EXPECT_EQ(after["nickname"], "Second");
      // The source depends on whether a snapshot was given, not on whether it held a rank: the
      // "normal" league case still names the bridge.
      EXPECT_EQ(after["rank_source"],
                c.second.empty() ? "unavailable" : "bridge_authenticated_match_list");
    }
    // Memory and file must agree whichever way the merge went.
    EXPECT_EQ(store.records(), json(s.records_file())["records"]);
  }
}

// Manual identities have no hash, so spellings that fold to the same text meet in one record, and
// the latest spelling is the one shown.
TEST(RankRecords, ManualNicknamesDifferingInCaseShareRecords) {
  Store s;
  RankRecords store = s.open();
  store.add(manual("Tester"), {"match.a"}, common::Json::object());
  store.add(manual("TESTER"), {"match.a"}, common::Json::object());
  ASSERT_EQ(store.metadata_records(), 1u);
  EXPECT_EQ(store.records().front()["nickname"], "TESTER");
  // The earlier spelling must leave the account list once no record uses it.
  EXPECT_EQ(store.known_accounts(), json(R"(["TESTER"])"));

  // Full case folding: "ß" folds to "ss".
  store.add(manual("Straße"), {"match.a"}, common::Json::object());
  // Plain lower-casing would keep "ß" apart from "ss" and leave three records here instead of two.
  store.add(manual("STRASSE"), {"match.a"}, common::Json::object());
  EXPECT_EQ(store.metadata_records(), 2u);
  EXPECT_EQ(store.for_match("match.a").back()["nickname"], "STRASSE");
}

// Later start texts come first and records without one come last. The two "가" records differ only
// in their hash, so they must stay in the order they were added, e before f.
TEST(RankRecords, HistoryOrderIsDescendingAndStable) {
  Store s;
  RankRecords store = s.open();
  const auto at = [](const std::string& match, const std::string& start) {
    return common::Json{{match, snapshot_with(R"("startTime": ")" + start + "\"")}};
  };
  store.add(manual("b"), {"m.none1"}, common::Json::object());
  // This is 00:00 UTC, an hour before m.late, yet it's listed first because "T09" is greater than
  // "T01" as text.
  store.add(manual("a"), {"m.early"}, at("m.early", "2024-05-01T09:00:00+09:00"));
  store.add(manual("c"), {"m.none2"}, common::Json::object());
  // Compared as texts: "2024-05-01T01:00:00Z" sorts after the +09:00 text.
  store.add(manual("a"), {"m.late"}, at("m.late", "2024-05-01T01:00:00Z"));
  store.add(bridge("가", std::string(64, 'e')), {"m.tie"}, at("m.tie", "2024-05-01T00:00:00Z"));
  store.add(bridge("가", std::string(64, 'f')), {"m.tie"}, at("m.tie", "2024-05-01T00:00:00Z"));

  // Adds the first hash digit when there is one, since the two tied records would otherwise have
  // equal labels.
  const auto label = [](const common::Json& record) {
    std::string text =
        record["match_id"].get<std::string>() + "/" + record["nickname"].get<std::string>();
    if (record["profile_hash"].is_string())
      text += "/" + record["profile_hash"].get<std::string>().substr(0, 1);
    return text;
  };
  std::vector<std::string> shown;
  for (const auto& record : store.collector_records()) shown.push_back(label(record));
  EXPECT_EQ(shown, (std::vector<std::string>{"m.early/a", "m.late/a", "m.tie/가/e", "m.tie/가/f",
                                             "m.none2/c", "m.none1/b"}));

  // The CSV rows come in the same order.
  std::vector<std::string> rows;
  const std::string csv = s.history_file();
  // Starts behind the header and takes the third field of each row. This relies on nicknames and
  // providers without commas, and on CR LF after the last row too, which brings pos to the end of
  // the text.
  for (std::size_t pos = csv.find("\r\n") + 2; pos < csv.size(); pos = csv.find("\r\n", pos) + 2) {
    const std::size_t first = csv.find(',', pos) + 1;
    const std::size_t second = csv.find(',', first) + 1;
    rows.push_back(csv.substr(second, csv.find(',', second) - second));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"m.early", "m.late", "m.tie", "m.tie", "m.none2",
                                            "m.none1"}));
}

// The order is kept up as records are put, not sorted anew: it must stay the
// whole-tree writer's through new records, ties and records collected again
// with another start time.
TEST(RankRecords, HistoryOrderHoldsAcrossManyAdds) {
  Store s;
  RankRecords store = s.open();
  // A fixed seed repeats the same sequence of adds on each run, so a failing round can be
  // reproduced.
  std::mt19937 random(7);
  // Gives 0 to count - 1. A plain remainder is used because the standard distributions may give
  // different numbers with different libraries.
  const auto pick = [&random](int count) {
    return static_cast<int>(random() % static_cast<unsigned>(count));
  };
  // The second of May is listed twice, which doubles its share and makes more ties.
  const std::string starts[] = {"2024-05-01T00:00:00Z", "2024-05-02T00:00:00Z",
                                "2024-05-02T00:00:00Z", "2024-04-30T23:00:00Z"};
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> ids;
    common::Json snapshots = common::Json::object();
    // One to three ids from a pool of 25, with three nicknames, allow at most 75 records, so over
    // 60 rounds many adds hit a record that already exists and may move it.
    for (int n = pick(3) + 1; n > 0; --n) {
      const std::string id = "m." + std::to_string(pick(25));
      ids.push_back(id);
      // A match without rank data sorts last; one with it takes one of few
      // start times, so that ties are many.
      if (pick(4)) snapshots[id] = snapshot_with(R"("startTime": ")" + starts[pick(4)] + "\"");
    }
    const std::string nickname = std::string(1, static_cast<char>('a' + pick(3)));
    store.add(manual(nickname), ids, snapshots);
    // history_csv builds the text from all records at once and serves as the reference. Checking
    // after each add stops at the first round where the maintained order goes wrong.
    ASSERT_EQ(s.history_file(), history_csv(store.records())) << "round " << round;
  }
  // A reopened store has to work out the order from the file alone. With at most 75 records the
  // limit of 200 hides none of them.
  EXPECT_EQ(s.open().collector_records(), store.collector_records());
}

// The limit applies to the snapshot only: the record count and the CSV still cover all 250.
TEST(RankRecords, SnapshotCarriesTheFirst200InHistoryOrder) {
  Store s;
  RankRecords store = s.open();
  std::vector<std::string> ids;
  common::Json ranks = common::Json::object();
  for (int i = 0; i < 250; ++i) {
    char start[32];
    // Zero padding makes text order equal to number order: i = 249 gives 00:04:09, the latest
    // start.
    std::snprintf(start, sizeof start, "2024-01-01T00:%02d:%02dZ", i / 60, i % 60);
    ids.push_back("match." + std::to_string(i));
    // One operand has to be a std::string, as two character arrays can't be joined with +.
    ranks[ids.back()] = snapshot_with(std::string(R"("startTime": ")") + start + "\"");
  }
  store.add(manual("a"), ids, ranks);
  const auto shown = store.collector_records();
  ASSERT_EQ(shown.size(), 200u);
  EXPECT_EQ(shown.front()["match_id"], "match.249");
  // The 200 latest run from 249 down to 50.
  EXPECT_EQ(shown.back()["match_id"], "match.50");
  EXPECT_EQ(store.metadata_records(), 250u);
  const std::string csv = s.history_file();
  // 250 rows and the header.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 251);
}

// Accounts are told apart by nickname here, not by hash: three of these share one hash and are
// still listed separately, while "b" from two providers appears once.
TEST(RankRecords, KnownAccountsAreDistinctAndSortedByCodePoint) {
  Store s;
  RankRecords store = s.open();
  EXPECT_EQ(store.known_accounts(), json("[]"));
  for (const char* nickname : {"b", "가", "a", "B"}) {
    // Each nickname gets its own match id, because entries with the same hash and the same match
    // would merge into one record.
    store.add(bridge(nickname, std::string(64, nickname[0] == 'b' ? 'b' : 'c'), "steam"),
              {std::string("match.") + nickname}, common::Json::object());
  }
  store.add(manual("b"), {"match.x"}, common::Json::object());
  // "B" comes before "a", so no case folding or locale takes part in the sorting.
  EXPECT_EQ(store.known_accounts(), json(R"(["B", "a", "b", "가"])"));
}

// "z" stays ahead of "y" because it was stored first; history order isn't used here.
TEST(RankRecords, ForMatchCopiesRecordsInStoredOrder) {
  Store s;
  RankRecords store = s.open();
  store.add(manual("z"), {"match.a", "match.b"}, common::Json::object());
  store.add(manual("y"), {"match.a"}, common::Json::object());
  const auto found = store.for_match("match.a");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]["nickname"], "z");
  EXPECT_EQ(found[1]["nickname"], "y");
  EXPECT_EQ(store.for_match("match.c"), json("[]"));
  // A mere prefix of stored ids must find nothing.
  EXPECT_EQ(store.for_match("match."), json("[]"));
}

// The kind of failure that opening a store on `content` raises.
std::string load_outcome(const std::string* content, bool as_folder = false) {
  // A null content leaves the folder without a records file, and as_folder puts a folder where
  // that file belongs.
  test_support::ScratchDir dir;
  if (as_folder) fs::create_directories(dir / "collector_records.json");
  if (content) write_bytes(dir / "collector_records.json", *content);
  // The std::exception handler has to stay last, or it would take the more specific errors derived
  // from it and report them all as "unexpected".
  try {
    RankRecords store(dir.path());
    return "loaded " + std::to_string(store.metadata_records());
  } catch (const common::ValidationError& e) {
    return std::string("validation: ") + e.what();
  } catch (const common::IoError&) {
    return "io";
  } catch (const std::exception&) {
    return "unexpected";
  }
}

// A "records" member of the wrong type, null included, is a validation failure, while a missing
// one or a top level that isn't an object ends in another exception. The version isn't checked, so
// 99 loads.
TEST(RankRecords, LoadingFailsWithTheListedKinds) {
  const std::string UNREADABLE = "validation: 기존 수집자 기록을 읽지 못했습니다.";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"version": 99, "records": {"k": {"nickname": "a"}}})", "loaded 1"},
      {R"({"records": {}, "extra": 1})", "loaded 0"},
      {R"({"version": 1, "records": []})", UNREADABLE},
      {R"({"records": null})", UNREADABLE},
      {R"({"records": "x"})", UNREADABLE},
      {R"({"version": 1})", "unexpected"},
      {"[]", "unexpected"},
      {R"("records")", "unexpected"},
  };
  for (const auto& [content, expected] : cases) {
    EXPECT_EQ(load_outcome(&content), expected) << content;
  }
  // No file means an empty store, but a folder in its place is a read failure.
  EXPECT_EQ(load_outcome(nullptr), "loaded 0");
  EXPECT_EQ(load_outcome(nullptr, true), "io");

  // Decoder and parser failures carry their own messages.
  for (const std::string& bad : {std::string("\xEF\xBB\xBF{\"records\": {}}"),
                                 std::string("{\"records\": {\"k\": \"\xFF\"}}"),
                                 std::string("{\"records\": {}"), std::string("")}) {
    const std::string result = load_outcome(&bad);
    // rfind with position 0 tests for a prefix. The inputs are a byte order mark, an invalid UTF-8
    // byte, a cut-off object and an empty file.
    EXPECT_EQ(result.rfind("validation: ", 0), 0u) << bad;
    EXPECT_NE(result, UNREADABLE) << bad;
  }
}

// Folders are made by add, not by opening a store.
TEST(RankRecords, OpeningAMissingFolderCreatesNothing) {
  Store s;
  s.open();
  EXPECT_FALSE(fs::exists(s.output));
}

// The key "zzz" would come after a new hexadecimal key if keys were sorted, so finding it first
// shows that the file's order is kept. The old record also keeps its two members, with no defaults
// filled in.
TEST(RankRecords, StoredRecordsKeepTheirPlaceAndNewOnesAppend) {
  Store s;
  write_bytes(
      s.output / "collector_records.json",
      R"({"version": 1, "records": {"zzz": {"nickname": "old", "match_id": "match.old"}}})");
  RankRecords store = s.open();
  store.add(manual("new"), {"match.new"}, common::Json::object());
  const auto records = json(s.records_file())["records"];
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.begin().key(), "zzz");
  EXPECT_EQ(records.front(), json(R"({"nickname": "old", "match_id": "match.old"})"));
  // Lookup by match has to cover loaded records, not just those added since opening.
  EXPECT_EQ(store.for_match("match.old").size(), 1u);
}

// Entries that aren't objects, or whose nickname isn't text, are kept, counted and shown, but they
// add no account name.
TEST(RankRecords, HandEditedRecordsDoNotBreakTheStore) {
  Store s;
  write_bytes(s.output / "collector_records.json",
              R"({"records": {"a": 5, "b": {"nickname": 7, "rank_status": "recorded"}, "c": []}})");
  RankRecords store = s.open();
  store.add(manual("new"), {"match.new"}, common::Json::object());
  EXPECT_EQ(store.metadata_records(), 4u);
  EXPECT_EQ(store.collector_records().size(), 4u);
  EXPECT_EQ(store.known_accounts(), json(R"(["new"])"));
  EXPECT_EQ(store.for_match("match.new").size(), 1u);
  const std::string csv = s.history_file();
  // The header and four rows: even the number 5 and the empty array get a row.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
}

// The records file is written first, so when that fails neither file nor the map in memory may
// show the new record.
TEST(RankRecords, FailedRecordsWriteKeepsFileAndMap) {
  Store s;
  RankRecords store = s.open();
  store.add(manual("a"), {"match.a"}, common::Json::object());
  const std::string records_before = s.records_file();
  const std::string history_before = s.history_file();
  const common::Json map_before = store.records();

  // Tests run as root, where permissions stop nothing: a folder in the place
  // of the temporary file makes the write fail instead.
  fs::create_directories(s.output / "collector_records.json.tmp" / "occupied");
  s.clock.advance(60);
  EXPECT_THROW(store.add(manual("b"), {"match.b"}, common::Json::object()), common::IoError);
  EXPECT_EQ(store.records(), map_before);
  EXPECT_EQ(s.records_file(), records_before);
  EXPECT_EQ(s.history_file(), history_before);
}

// The parent of the output folder is a regular file, so the folder can't be created. Opening still
// succeeds, and the failed add must leave no record in memory.
TEST(RankRecords, FailedFolderCreationKeepsTheMap) {
  Store s;
  write_bytes(s.dir / "file", "x");
  s.output = s.dir / "file" / "archive";
  RankRecords store = s.open();
  EXPECT_THROW(store.add(manual("a"), {"match.a"}, common::Json::object()), common::IoError);
  EXPECT_TRUE(store.records().empty());
}

// The counterpart of a failed records write: once the records file is replaced, the new record
// counts as stored, and only the CSV stays behind.
TEST(RankRecords, FailedHistoryWriteKeepsTheNewRecords) {
  Store s;
  bool history_fails = false;
  std::vector<std::string> temps;
  // The lambda captures by reference, so setting history_fails later changes the behaviour of the
  // store that is already open.
  RankRecords store =
      s.open([&](const fs::path& target, const fs::path& temp, const common::FileParts& parts) {
        temps.push_back(temp.filename().string());
        // The temporary file has to share the target's folder, because a rename replaces a file
        // atomically only within one file system.
        EXPECT_EQ(temp.parent_path(), target.parent_path());
        if (history_fails && target.filename() == "collector_history.csv") {
          throw common::IoError("disk full");
        }
        common::atomic_write_parts(target, temp, parts);
      });
  store.add(manual("a"), {"match.a"}, common::Json::object());
  // Fixes the order of writing, records before history, on which the two failure cases depend.
  EXPECT_EQ(temps,
            (std::vector<std::string>{"collector_records.json.tmp", "collector_history.csv.tmp"}));
  const std::string history_before = s.history_file();

  history_fails = true;
  EXPECT_THROW(store.add(manual("b"), {"match.b"}, common::Json::object()), common::IoError);
  EXPECT_EQ(store.metadata_records(), 2u);
  // Memory and the records file both hold the second record, though add threw.
  EXPECT_EQ(json(s.records_file())["records"], store.records());
  EXPECT_EQ(s.history_file(), history_before);
}

}  // namespace
}  // namespace collector_metadata

namespace collector_metadata {
namespace {

// Records files as today's writer wrote them and as hand-edited ones may be:
// a merge rewrites both files as the whole-tree writers would.
TEST(RankRecords, RewritesWhatTheWholeTreeWritersWrite) {
  // Numbers at the edges of what JSON code handles: 9007199254740993 doesn't fit a double exactly,
  // 18446744073709551616 is one past the unsigned 64-bit range, and -9223372036854775809 is one
  // below the signed range. -0.0 and 2.0 check that the number form isn't simplified.
  const std::string edge_record = R"({"nickname": "수집자 😀", "provider": "kakao",
      "match_id": "match.e", "rank_status": "recorded", "rank_after": {"tier": "Gold", "subTier": "1"},
      "rp_before": 9007199254740993, "rp_after": -9223372036854775808,
      "rp_change": 18446744073709551616, "big": -9223372036854775809, "d": 0.1, "z": -0.0,
      "w": 2.0, "start_time": "2024-05-01T10:00:00Z", "collected_at": null})";
  const std::string cases[] = {
      R"({"version": 1, "records": {}})",
      common::to_file_text(json(R"({"version": 1, "records": {"k1": )" + edge_record + "}}"),
                           common::LineEnd::lf),
      // CR LF, compact, other members, a record that is not an object.
      common::to_file_text(
          json(R"({"records": {"k1": )" + edge_record + R"(, "k2": 5}, "version": 7, "x": [1]})")),
      common::to_compact(
          json(R"({"version": 1, "records": {"k2": [], "k1": )" + edge_record + "}}")),
  };
  for (const std::string& before : cases) {
    SCOPED_TRACE(before);
    Store s;
    write_bytes(s.output / "collector_records.json", before);
    RankRecords store = s.open();
    const common::Json stored = json(before)["records"];
    // Loading alone must not change, drop or tidy up an entry.
    EXPECT_EQ(store.records(), stored);
    // match.e already exists under k1 for another collector, so this adds a second record for the
    // same match rather than merging.
    store.add(manual("새 수집자"), {"match.e", "match.n"}, common::Json::object());

    const common::Json records = store.records();
    common::Json expected = stored;
    for (const auto& [key, record] : records.items()) {
      // New records are copied from the store itself, so what this comparison checks is that the
      // old entries are unchanged, not what the new ones contain.
      if (!stored.contains(key)) expected[key] = record;
    }
    ASSERT_EQ(records, expected);
    // Whatever the input looked like, the result has version 1, LF line ends and no extra
    // top-level members, so version 7 and "x" are gone.
    EXPECT_EQ(s.records_file(),
              common::to_file_text({{"version", 1}, {"records", expected}}, common::LineEnd::lf));
    EXPECT_EQ(s.history_file(), history_csv(expected));
    EXPECT_EQ(s.open().records(), expected);
    // A set gives the distinct, sorted names that known_accounts must return.
    std::set<std::string> nicknames;
    common::Json with_e = common::Json::array();
    for (const auto& [key, record] : expected.items()) {
      // The object test must come first, since k2 is a number or an array in some cases and can't
      // be indexed by name.
      if (record.is_object() && record["nickname"].is_string())
        nicknames.insert(record["nickname"]);
      if (record.is_object() && record.value("match_id", common::Json()) == "match.e") {
        with_e.push_back(record);
      }
    }
    EXPECT_EQ(store.known_accounts(), common::Json(nicknames));
    EXPECT_EQ(store.for_match("match.e"), with_e);
  }
}

}  // namespace
}  // namespace collector_metadata
