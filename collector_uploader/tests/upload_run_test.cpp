// The upload run against a fake collector and an injected sender.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "collector_uploader/auto_uploader.h"
#include "collector_uploader/export_signature.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "scratch_dir.h"
#include "upload_fakes.h"

namespace collector_uploader {
namespace {

using common::Json;
using testing::FakeHost;
namespace fs = std::filesystem;

// PAIRED is listed in the configured profile_hashes and STRANGER is not, which decides whether a
// match is uploaded.
const std::string PAIRED(64, 'a');
const std::string STRANGER(64, 'b');

// With no hashes the entry has no collectors key at all, which is not the same as an empty list.
Json entry(const std::string& match_id, const std::vector<std::string>& hashes) {
  Json value{{"match_id", match_id}, {"file", "replay_0.json"}, {"sha256", std::string(64, '0')}};
  if (hashes.empty()) return value;
  Json rows = Json::array();
  for (const auto& hash : hashes) rows.push_back(Json{{"nickname", "n"}, {"profile_hash", hash}});
  value["collectors"] = rows;
  return value;
}

// An upload export as the archive writes it: the response, then the schema
// and the rank records without their profile hash.
std::string export_text(const std::string& match_id, const std::string& tier,
                        const std::string& at) {
  // The same time goes into both timestamp fields. Another time therefore changes the export text
  // but not its signature, while another tier changes both.
  const Json row{
      {"nickname", "n"}, {"collected_at", at}, {"tier_after", tier}, {"last_collected_at", at}};
  return common::to_file_text(Json{{"matchId", match_id},
                                   {"replayData", "H4sIAAAA"},
                                   {"collectorSchema", 1},
                                   {"collectorMetadata", Json::array({row})}});
}

Json reply(const char* status, const char* username, const Json& id) {
  return Json{{"status", status}, {"username", username}, {"id", id}};
}

// archive fills the fake collector, make connects an uploader to it with a recording sender, and
// the tests then compare bodies, counts and receipts. The home folder lasts for one test, so a
// second uploader made in it behaves like a restarted program and loads the receipts of the first.
// host.watched points to the uploader made last, so once that one is destroyed, call make again
// before running anything on the host.
class UploadRun : public ::testing::Test {
 public:
  test_support::ScratchDir home;
  FakeHost host;
  std::vector<Json> bodies;
  std::deque<std::function<Json()>> replies;
  // The sender compares the configuration it receives with this member at the time of the send. A
  // test that changes it must do so before make, or the two differ.
  Json config{{"enabled", true},
              {"origin", "https://u.example"},
              {"username", "tester"},
              {"token_dpapi", "RFBBUEk6"},
              {"profile_hashes", Json::array({PAIRED})}};

  // A given configuration replaces the member for this uploader alone. It suits tests that send
  // nothing, since the sender still compares with the member.
  std::unique_ptr<AutoUploader> make(std::optional<Json> given = std::nullopt) {
    auto sender = [this](const Json& used, const Json& body) {
      // Fails the test if the run sends while it holds the collector lock, or if its status
      // changed outside that lock.
      host.check_unlocked();
      EXPECT_EQ(used, config);
      bodies.push_back(body);
      // With no reply queued the server accepts, with an id such as "id-match.a", so a test queues
      // only the replies it cares about.
      if (replies.empty())
        return reply("added", "tester", "id-" + body["matchId"].get<std::string>());
      // Taken off the queue before it is called, so a reply that throws is used up and does not
      // come back on the next run.
      const auto next = replies.front();
      replies.pop_front();
      return next();
    };
    auto uploader = std::make_unique<AutoUploader>(home.path(), sender, given ? *given : config);
    host.watched = uploader.get();
    return uploader;
  }

  // A second call for the same match replaces its entry and export but keeps its place in the
  // index. The text is captured by value, so repeated exports return the same bytes.
  void archive(const std::string& match_id, const std::vector<std::string>& hashes,
               const std::string& tier = "Gold",
               const std::string& at = "2024-05-01T10:00:00+00:00") {
    host.index[match_id] = entry(match_id, hashes);
    const std::string text = export_text(match_id, tier, at);
    host.exports[match_id] = [text] { return text; };
  }

  std::vector<std::string> sent_ids() const {
    std::vector<std::string> ids;
    for (const auto& body : bodies) ids.push_back(body["matchId"].get<std::string>());
    return ids;
  }

  // Puts the phase and the four numbers on one line, so that one comparison covers the whole
  // outcome of a run.
  static std::string counts(const AutoUploader& uploader) {
    const Json s = uploader.status();
    return s["phase"].get<std::string>() + " pending=" + s["pending"].dump() +
           " added=" + s["added"].dump() + " duplicates=" + s["duplicates"].dump() +
           " failed=" + s["failed"].dump();
  }

  fs::path receipts_file() const { return home / ".private" / "collector-upload-state.json"; }
};

// An empty configuration and an explicit false must both stop the run before it asks for the
// index. No status change, no send and no .private folder may result, from run or from
// run_after_collection.
TEST_F(UploadRun, UploadOffChangesNothing) {
  archive("match.a", {PAIRED});
  for (const Json& off :
       {Json::object(), Json{{"enabled", false}, {"profile_hashes", Json::array({PAIRED})}}}) {
    const auto uploader = make(off);
    const Json before = uploader->status();
    uploader->run(host);
    uploader->run_after_collection(host);
    EXPECT_EQ(uploader->status(), before);
    EXPECT_EQ(uploader->receipts(), Json::object());
  }
  EXPECT_EQ(host.index_copies, 0);
  EXPECT_TRUE(bodies.empty());
  EXPECT_FALSE(fs::exists(home / ".private"));
}

// One match belongs to a stranger and the other has no collectors. Pairing is decided from the
// index entry alone, so neither is exported, and a run with nothing to do still ends as done.
TEST_F(UploadRun, NothingPairedIsDoneWithoutCounts) {
  archive("match.a", {STRANGER});
  archive("match.b", {});
  const auto uploader = make();
  uploader->run(host);
  EXPECT_EQ(counts(*uploader), "done pending=0 added=0 duplicates=0 failed=0");
  EXPECT_TRUE(host.exported.empty());
  EXPECT_TRUE(bodies.empty());
}

// The matches are archived as b, x, a, so that index order and alphabetical order differ. One
// paired hash among several collectors is enough for match.b, while match.x is passed over.
TEST_F(UploadRun, AddedAndDuplicateRepliesStoreReceiptsInIndexOrder) {
  archive("match.b", {STRANGER, PAIRED});
  archive("match.x", {STRANGER});
  archive("match.a", {PAIRED});
  // The id is stored as the server sent it, whether number or string. This one is a double, so the
  // file shows it in shortest form with an exponent. The second reply shows that key order and
  // extra keys do not matter.
  replies.push_back([] { return reply("added", "tester", 123456789012345678901234.0); });
  replies.push_back([] {
    return Json{{"extra", 1}, {"id", "z"}, {"username", "tester"}, {"status", "duplicate"}};
  });
  const auto uploader = make();
  uploader->run(host);

  EXPECT_EQ(counts(*uploader), "done pending=0 added=1 duplicates=1 failed=0");
  EXPECT_EQ(sent_ids(), (std::vector<std::string>{"match.b", "match.a"}));
  // The body: match ID, the export's whole text, the fixed title.
  EXPECT_EQ(common::to_compact(bodies[1]),
            common::to_compact(
                Json{{"matchId", "match.a"},
                     {"fileText", export_text("match.a", "Gold", "2024-05-01T10:00:00+00:00")},
                     {"title", "자동 수집 경기"}}));
  // A receipt's sha256 is the signature of the export, not the sha256 field of the index entry,
  // which is all zeros here.
  const std::string sig_b = export_signature(host.exports["match.b"]());
  const std::string sig_a = export_signature(host.exports["match.a"]());
  EXPECT_EQ(
      test_support::read_bytes(receipts_file()),
      "{\r\n  \"https://u.example/tester/match.b\": {\r\n    \"sha256\": \"" + sig_b +
          "\",\r\n    \"id\": 1.2345678901234569e+23,\r\n    \"match_id\": \"match.b\"\r\n  },\r\n"
          "  \"https://u.example/tester/match.a\": {\r\n    \"sha256\": \"" +
          sig_a + "\",\r\n    \"id\": \"z\",\r\n    \"match_id\": \"match.a\"\r\n  }\r\n}");
  // The temporary file must be gone once the receipts are in place.
  EXPECT_FALSE(fs::exists(home / ".private" / "collector-upload-state.tmp"));
}

// The mark is dropped from the text that goes into the body, so the server receives the same
// fileText with or without it.
TEST_F(UploadRun, ExportWithByteOrderMarkIsSentWithoutIt) {
  archive("match.a", {PAIRED});
  const std::string text = export_text("match.a", "Gold", "t");
  host.exports["match.a"] = [text] { return "\xEF\xBB\xBF" + text; };
  make()->run(host);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["fileText"], text);
}

// A reply counts only if it is an object with a known status, the configured username and an id.
// Anything else is treated like a send that threw, whatever the exception type.
TEST_F(UploadRun, RefusedRepliesAndFailedSendsEndTheSending) {
  const std::pair<const char*, std::function<Json()>> cases[] = {
      {"another user", [] { return reply("added", "someone", 1); }},
      {"username of another type",
       [] {
         return Json{{"status", "added"}, {"id", 1}};
       }},
      {"unknown status", [] { return reply("stored", "tester", 1); }},
      {"no id",
       [] {
         return Json{{"status", "added"}, {"username", "tester"}};
       }},
      {"not an object", [] { return Json::array({"added"}); }},
      {"redirect",
       []() -> Json {
         throw common::ValidationError("업로드 서버 주소가 변경됐습니다. 연결 설정을 확인하세요.");
       }},
      {"401", []() -> Json { throw common::IoError("HTTP Error 401"); }},
      {"500", []() -> Json { throw common::IoError("HTTP Error 500"); }},
      {"unexpected", []() -> Json { throw std::runtime_error("boom"); }},
  };
  for (const auto& [name, failure] : cases) {
    SCOPED_TRACE(name);
    // Each case gets its own folder, so that the check for a missing .private cannot be disturbed
    // by an earlier case. make is tied to home, which is why the uploader is built by hand here.
    test_support::ScratchDir fresh;
    // A new host also drops the pointer to the previous case's uploader and the status remembered
    // from it, so this has to come before watched is set again.
    host = FakeHost();
    bodies.clear();
    archive("match.a", {PAIRED});
    archive("match.b", {PAIRED});
    replies = {failure};
    auto uploader = std::make_unique<AutoUploader>(
        fresh.path(),
        [&](const Json&, const Json& body) {
          bodies.push_back(body);
          const auto next = replies.front();
          replies.pop_front();
          return next();
        },
        config);
    host.watched = uploader.get();
    uploader->run(host);
    // The first match failed and the second was not tried, and both stay pending. Only the attempt
    // is counted as failed, and neither a receipt nor a folder is left behind.
    EXPECT_EQ(counts(*uploader), "pending pending=2 added=0 duplicates=0 failed=1");
    EXPECT_EQ(bodies.size(), 1u);
    EXPECT_EQ(uploader->receipts(), Json::object());
    EXPECT_FALSE(fs::exists(fresh / ".private"));
  }
}

// Of three matches one is sent, the second fails and the third is not tried, which leaves two
// pending. The receipt of the first survives the failure.
TEST_F(UploadRun, EarlierSendsKeepTheirReceiptsWhenALaterOneFails) {
  archive("match.a", {PAIRED});
  archive("match.b", {PAIRED});
  archive("match.c", {PAIRED});
  replies = {[] { return reply("added", "tester", 1); },
             []() -> Json { throw common::IoError("HTTP Error 500"); }};
  const auto uploader = make();
  uploader->run(host);
  EXPECT_EQ(counts(*uploader), "pending pending=2 added=1 duplicates=0 failed=1");
  EXPECT_EQ(uploader->receipts().size(), 1u);

  // The next run sends what is left, starting with the one that failed.
  bodies.clear();
  // The reply queue is empty by now, so both remaining sends succeed. The counts start again at
  // zero, which is why added is 2 and not 3.
  uploader->run(host);
  EXPECT_EQ(sent_ids(), (std::vector<std::string>{"match.b", "match.c"}));
  EXPECT_EQ(counts(*uploader), "done pending=0 added=2 duplicates=0 failed=0");
}

// A stop takes effect between sends. The request under way is finished and its receipt counted,
// match.b stays pending, and failed stays 0 because a stop is not an error.
TEST_F(UploadRun, StopDuringSending) {
  archive("match.a", {PAIRED});
  archive("match.b", {PAIRED});
  replies = {[this] {
    host.cancelled = true;  // a stop while the first request is under way
    return reply("added", "tester", 1);
  }};
  const auto uploader = make();
  uploader->run(host);
  EXPECT_EQ(sent_ids(), std::vector<std::string>{"match.a"});
  EXPECT_EQ(counts(*uploader), "pending pending=1 added=1 duplicates=0 failed=0");
}

// With nothing left to send, a stop changes nothing: the phase is done, not pending. A duplicate
// reply completes a match just as an added one does.
TEST_F(UploadRun, StopAfterTheLastSendIsDone) {
  archive("match.a", {PAIRED});
  replies = {[this] {
    host.cancelled = true;
    return reply("duplicate", "tester", 1);
  }};
  const auto uploader = make();
  uploader->run(host);
  EXPECT_EQ(counts(*uploader), "done pending=0 added=0 duplicates=1 failed=0");
}

// ValidationError and IoError while a match is being selected cost only that match. The phase ends
// as pending although nothing is pending, because three failures were counted.
TEST_F(UploadRun, SelectionFailuresAreCountedAndPassedOver) {
  archive("match.a", {PAIRED});
  archive("match.b", {PAIRED});
  archive("match.c", {PAIRED});
  archive("match.d", {PAIRED});
  host.exports["match.a"] = []() -> std::string {
    throw common::ValidationError("원본 파일을 확인하지 못했습니다.");
  };
  host.exports["match.b"] = []() -> std::string {
    throw common::IoError("파일을 읽지 못했습니다.");
  };
  // The export itself succeeds here. It fails when the signature is computed, because the text is
  // not UTF-8.
  host.exports["match.d"] = [] { return std::string("{\"matchId\": \"\xFF\"}"); };
  const auto uploader = make();
  uploader->run(host);
  EXPECT_EQ(sent_ids(), std::vector<std::string>{"match.c"});
  EXPECT_EQ(counts(*uploader), "pending pending=0 added=1 duplicates=0 failed=3");
}

// Other kinds of failure end the whole run. match.a is sound in each case and still not sent,
// which shows that selection is finished for all matches before the first send starts.
TEST_F(UploadRun, UnexpectedFailuresInSelectionEndTheRun) {
  const std::pair<const char*, std::function<void(UploadRun&)>> cases[] = {
      {"damaged compressed stream",
       [](UploadRun& t) {
         t.host.exports["match.b"] = []() -> std::string { throw std::runtime_error("gzip"); };
       }},
      {"entry not an object", [](UploadRun& t) { t.host.index["match.b"] = 5; }},
      {"collectors not a list", [](UploadRun& t) { t.host.index["match.b"]["collectors"] = "x"; }},
      {"no profile hashes", [](UploadRun& t) { t.config.erase("profile_hashes"); }},
      {"receipts not an object",
       [](UploadRun& t) { test_support::write_bytes(t.receipts_file(), "[]"); }},
  };
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    host = FakeHost();
    bodies.clear();
    // Undoes the damage of the previous case: one case writes a receipts file and another erases
    // profile_hashes.
    fs::remove_all(home / ".private");
    config["profile_hashes"] = Json::array({PAIRED});
    archive("match.a", {PAIRED});
    archive("match.b", {PAIRED});
    // Applied before make, because the uploader receives its configuration and loads its receipts
    // when it is constructed.
    damage(*this);
    const auto uploader = make();
    // run passes the exception on to its caller, while run_after_collection below absorbs it and
    // turns it into failed=1.
    EXPECT_ANY_THROW(uploader->run(host));
    EXPECT_TRUE(bodies.empty());

    // As the upload step: the status records the failure, nothing else changes.
    uploader->run_after_collection(host);
    EXPECT_EQ(counts(*uploader), "pending pending=0 added=0 duplicates=0 failed=1");
  }
}

// The first run leaves one match sent and one pending, so that the second run starts with numbers
// that are not zero.
TEST_F(UploadRun, SecondRunResetsCountsButKeepsPendingUntilSelectionEnds) {
  archive("match.a", {PAIRED});
  archive("match.b", {PAIRED});
  replies = {[] { return reply("added", "tester", 1); },
             []() -> Json { throw common::IoError("HTTP Error 500"); }};
  const auto uploader = make();
  uploader->run(host);
  ASSERT_EQ(counts(*uploader), "pending pending=1 added=1 duplicates=0 failed=1");

  // Runs while the second run is fetching the index. By then the phase is uploading and the three
  // result counts are zero, but pending still shows the old 1 until selection has a new number.
  host.on_index_copy = [&] {
    EXPECT_EQ(counts(*uploader), "uploading pending=1 added=0 duplicates=0 failed=0");
  };
  uploader->run(host);
  EXPECT_EQ(counts(*uploader), "done pending=0 added=1 duplicates=0 failed=0");
  // Updates replace values in place: the key order never changes.
  const Json status = uploader->status();
  std::vector<std::string> keys;
  for (const auto& item : status.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"enabled", "phase", "username", "origin", "pending",
                                            "added", "duplicates", "failed"}));
}

TEST_F(UploadRun, ReceiptsArePersistedAndReloaded) {
  archive("match.a", {PAIRED});
  archive("match.b", {PAIRED});
  // This uploader is destroyed at the end of the statement, so what the next one knows can only
  // come from the file.
  make()->run(host);
  ASSERT_EQ(bodies.size(), 2u);
  const std::string written = test_support::read_bytes(receipts_file());

  bodies.clear();
  const auto restarted = make();
  // Loading and writing back must reproduce the file exactly. The run that follows finds both
  // signatures unchanged and sends nothing.
  EXPECT_EQ(common::to_file_text(restarted->receipts()), written);
  restarted->run(host);
  EXPECT_TRUE(bodies.empty());
  EXPECT_EQ(counts(*restarted), "done pending=0 added=0 duplicates=0 failed=0");
}

TEST_F(UploadRun, RecollectionWithNewTimestampsSendsNothingAChangedRankSendsAgain) {
  archive("match.a", {PAIRED});
  archive("match.b", {PAIRED});
  const auto uploader = make();
  uploader->run(host);
  ASSERT_EQ(bodies.size(), 2u);

  bodies.clear();
  // Only the time differs, so the signature equals the one in the receipt and the match is passed
  // over.
  archive("match.a", {PAIRED}, "Gold", "2024-06-09T00:00:00+00:00");
  uploader->run(host);
  EXPECT_TRUE(bodies.empty());
  EXPECT_EQ(counts(*uploader), "done pending=0 added=0 duplicates=0 failed=0");

  // The tier is part of the signature, so the receipt no longer fits and the match is sent again.
  // match.b is unchanged and stays unsent.
  archive("match.a", {PAIRED}, "Platinum", "2024-06-09T00:00:00+00:00");
  replies = {[] { return reply("added", "tester", "second"); }};
  uploader->run(host);
  EXPECT_EQ(sent_ids(), std::vector<std::string>{"match.a"});
  EXPECT_EQ(counts(*uploader), "done pending=0 added=1 duplicates=0 failed=0");
  // Replaced at its place, ahead of match.b.
  const Json reloaded = common::parse_json(test_support::read_bytes(receipts_file()));
  // Receipts are keyed by match and not by content, so the new id and signature overwrite the old
  // ones and no second entry appears.
  EXPECT_EQ(reloaded.begin().key(), "https://u.example/tester/match.a");
  EXPECT_EQ(reloaded.begin().value()["id"], "second");
  EXPECT_EQ(reloaded.begin().value()["sha256"], export_signature(host.exports["match.a"]()));
}

// The receipt key is made of origin, username and match ID. For the second account the same match
// therefore has no receipt yet and is sent again, and its receipt is added behind the first.
TEST_F(UploadRun, EachAccountHasItsOwnReceipts) {
  archive("match.a", {PAIRED});
  make()->run(host);
  config["username"] = "second";
  // The reply has to name the new account, since a reply for another username is refused.
  replies = {[] { return reply("added", "second", 2); }};
  make()->run(host);
  EXPECT_EQ(sent_ids(), (std::vector<std::string>{"match.a", "match.a"}));
  const Json receipts = common::parse_json(test_support::read_bytes(receipts_file()));
  std::vector<std::string> keys;
  for (const auto& item : receipts.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"https://u.example/tester/match.a",
                                            "https://u.example/second/match.a"}));
}

TEST_F(UploadRun, FailedPersistKeepsTheReceiptInMemoryOnly) {
  archive("match.a", {PAIRED});
  archive("match.b", {PAIRED});
  // A plain file named .private keeps the folder from being created, so the receipts cannot be
  // written.
  test_support::write_bytes(home / ".private", "not a folder");
  const auto uploader = make();
  uploader->run(host);
  // The send succeeded, but the match is counted as added only after its receipt is on disk. The
  // failed write therefore counts as a failure, ends the run before match.b and leaves both
  // pending.
  EXPECT_EQ(counts(*uploader), "pending pending=2 added=0 duplicates=0 failed=1");
  EXPECT_EQ(uploader->receipts().size(), 1u);

  // Later runs of this program pass that export over.
  bodies.clear();
  // With the obstacle gone the next write succeeds. It stores the whole set, so the receipt for
  // match.a, held only in memory until now, reaches the file together with that of match.b.
  fs::remove(home / ".private");
  uploader->run(host);
  EXPECT_EQ(sent_ids(), std::vector<std::string>{"match.b"});
  EXPECT_EQ(common::parse_json(test_support::read_bytes(receipts_file())).size(), 2u);
}

// persist works without a run before it. It creates the .private folder itself and writes an empty
// object when there are no receipts.
TEST_F(UploadRun, PersistWritesThroughItsTemporaryFile) {
  const auto uploader = make();
  uploader->persist();
  EXPECT_EQ(test_support::read_bytes(receipts_file()), "{}");
  // A folder where the temporary file belongs makes the write fail and
  // leaves the receipts file as it was.
  fs::create_directories(home / ".private" / "collector-upload-state.tmp");
  EXPECT_THROW(uploader->persist(), common::IoError);
  EXPECT_EQ(test_support::read_bytes(receipts_file()), "{}");
}

}  // namespace
}  // namespace collector_uploader
