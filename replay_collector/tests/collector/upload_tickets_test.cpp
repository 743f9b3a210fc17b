/*
 * Checks upload tickets and the export of archived matches. A ticket is a token for a list of
 * matches, chosen from the last run or, without a result, from the end of the index; ticket_info()
 * lists its rows and, with true, claims it once. The Export tests then read single matches through
 * export_match(), which serves the upload export that the index entry names, or else the raw file.
 * The fixture writes an archive and opens a collector on it, and edits made outside the program
 * need a new collector or a folder change to be seen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "collector/collector.h"
#include "common/clock.h"
#include "common/errors.h"
#include "platform/http_client.h"
#include "run_harness.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using test::refusal;
using test::TestArchive;

const std::string RUN_BUSY = "수집이 끝난 뒤 업로드하세요.";
const std::string NOTHING_COLLECTED = "먼저 경기를 수집하세요.";
const std::string EXPIRED = "업로드 요청이 만료됐습니다. 수집기에서 다시 눌러주세요.";
const std::string CLAIMED = "이미 처리한 업로드 요청입니다.";
using test::CHECK_PATH;
using test::NOT_ARCHIVED;
using test::RAW_CHANGED;
const std::string TOO_LARGE = "서버 업로드 크기 한도를 넘습니다.";

std::string id(int number) { return "match.t-" + std::to_string(number); }

std::vector<std::string> row_ids(const common::Json& rows) {
  std::vector<std::string> ids;
  for (const common::Json& row : rows) ids.push_back(row.at("match_id"));
  return ids;
}

// Both ends are included.
std::vector<std::string> ids_from(int first, int last) {
  std::vector<std::string> ids;
  for (int n = first; n <= last; ++n) ids.push_back(id(n));
  return ids;
}

class UploadTickets : public ::testing::Test {
 protected:
  // An archive of `count` matches (IDs 1..count in index order), opened by a
  // collector on the manual clock.
  Collector& open(int count) {
    // Starts a new index, so matches added for an earlier open() in the same test are not carried
    // over.
    archive = TestArchive(scratch / "archive");
    for (int n = 1; n <= count; ++n) archive.add_raw(id(n), test::replay_response());
    archive.write();
    return reopen();
  }

  // The archive index rewritten with a change to the entry of `match_id`, as
  // an edit outside the program would, and opened anew.
  Collector& edit_entry(const std::string& match_id,
                        const std::function<void(common::Json&)>& change) {
    // The change must be written before reopen(). References to the earlier collector are invalid
    // after this call.
    change(archive.entry(match_id));
    archive.write();
    return reopen();
  }

  // A collection run of `ids` to its end; a match that is not archived yet
  // fails to download.
  void run(Collector& collector, const std::vector<std::string>& ids) {
    // ASSERT_TRUE works only in a function returning void, and its failure ends this helper, not
    // the calling test.
    collector.start(ids);
    ASSERT_TRUE(run_harness::idle(collector));
  }

  std::vector<std::string> ticket_ids(Collector& collector) {
    return row_ids(collector.ticket_info(collector.upload_ticket(), false));
  }

  test_support::ScratchDir scratch;
  common::ManualClock clock;
  TestArchive archive{scratch / "archive"};

 private:
  Collector& reopen() {
    CollectorOptions options = test::collector_options(scratch.path(), scratch / "archive");
    // Every download fails, so a run adds nothing to the archive: the matches it can offer are
    // those that open() put there.
    options.fetcher = [](const std::string&) -> std::string {
      throw platform::HttpStatusError(404, "HTTP 404");
    };
    // The new collector is built first, then the old one is destroyed.
    collector_ = std::make_unique<Collector>(std::move(options), clock);
    return *collector_;
  }

  // Declared last, so the collector is destroyed before the clock and the scratch folder it uses.
  std::unique_ptr<Collector> collector_;
};

TEST_F(UploadTickets, WithoutAResultTheLastFiftyOfTheIndex) {
  Collector& collector = open(70);
  // Of 70 matches the last fifty are 21 to 70, still in index order.
  EXPECT_EQ(ticket_ids(collector), ids_from(21, 70));

  // A run that asked for nothing (a discovery stopped before any hand-over)
  // counts alike.
  collector.start(std::nullopt);
  collector.stop();
  ASSERT_TRUE(run_harness::idle(collector));
  ASSERT_EQ(collector.state()["last_result"]["match_ids"], common::Json::array());
  EXPECT_EQ(ticket_ids(collector), ids_from(21, 70));
}

TEST_F(UploadTickets, AfterARunOfEightyIdsTheFirstFiftyArchivedInRunOrder) {
  Collector& collector = open(100);
  std::vector<std::string> asked;
  // Asks backwards, from 80 to 1, so that run order differs from index order. Each multiple of ten
  // is replaced by an ID that is not archived, which leaves 72 archived ones.
  for (int n = 80; n >= 1; --n) asked.push_back(n % 10 == 0 ? "match.never-archived" : id(n));
  run(collector, asked);

  std::vector<std::string> expected;
  // Fifty archived matches are wanted, not the archived ones among the first fifty asked. Leaving
  // out the multiples of ten, 79 down to 31 gives 45, and 29 to 25 complete the fifty.
  for (int n = 80; expected.size() < 50; --n) {
    if (n % 10 != 0) expected.push_back(id(n));
  }
  EXPECT_EQ(ticket_ids(collector), expected);
}

TEST_F(UploadTickets, NothingToOffer) {
  Collector& empty = open(0);
  EXPECT_EQ(refusal([&] { empty.upload_ticket(); }), NOTHING_COLLECTED);

  // A run whose matches all failed offers nothing, older matches notwithstanding.
  Collector& collector = open(5);
  // Unlike a run that asked for nothing, this one has a result, so there is no return to the end
  // of the index.
  run(collector, {"match.failed-1", "match.failed-2"});
  EXPECT_EQ(refusal([&] { collector.upload_ticket(); }), NOTHING_COLLECTED);
}

TEST_F(UploadTickets, RefusedWhileARunIsBusyButExistingTicketsKeepWorking) {
  Collector& collector = open(2);
  // Issued before the run starts, since a busy collector refuses new tickets.
  const std::string token = collector.upload_ticket();
  // Keeps the collector busy until the end of the test, where its destructor stops the run and
  // waits for it.
  const run_harness::WaitingRun busy(collector);
  EXPECT_EQ(refusal([&] { collector.upload_ticket(); }), RUN_BUSY);
  EXPECT_EQ(row_ids(collector.ticket_info(token, true)), ids_from(1, 2));
  EXPECT_FALSE(collector.export_match(id(1)).empty());
}

TEST_F(UploadTickets, TicketHoldsItsRows) {
  Collector& collector = open(1);
  const std::string token = collector.upload_ticket();
  // 48 lowercase hexadecimal digits, that is 24 bytes.
  EXPECT_EQ(token.size(), 48u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

  const common::Json rows = collector.ticket_info(token, false);
  // Comparing the text fixes the order of the fields as well, and shows that a row holds nothing
  // else.
  EXPECT_EQ(common::to_compact(rows),
            R"([{"match_id": "match.t-1", "map_name": "미라마", "players": 2}])");
}

TEST_F(UploadTickets, ExpiresExactlyThreeHundredSecondsAfterIssue) {
  Collector& collector = open(1);
  const std::string token = collector.upload_ticket();
  clock.advance(299.999);
  EXPECT_EQ(row_ids(collector.ticket_info(token, false)), ids_from(1, 1));
  // The two steps add up to exactly 300 seconds: the ticket holds just below that age and is
  // refused on reaching it, for listing and claiming alike.
  clock.advance(0.001);
  EXPECT_EQ(refusal([&] { collector.ticket_info(token, false); }), EXPIRED);
  EXPECT_EQ(refusal([&] { collector.ticket_info(token, true); }), EXPIRED);
  const std::string next = collector.upload_ticket();
  EXPECT_EQ(row_ids(collector.ticket_info(next, false)), ids_from(1, 1));
}

TEST_F(UploadTickets, WallClockChangesDoNotMatter) {
  Collector& collector = open(1);
  const std::string token = collector.upload_ticket();
  // Only the calendar time is set here, without advance(), so it must not count towards the
  // ticket's age.
  clock.set_utc(std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365));
  EXPECT_NO_THROW(collector.ticket_info(token, false));
}

TEST_F(UploadTickets, ClaimOnceThenListAndExportUntilExpiry) {
  Collector& collector = open(1);
  const std::string token = collector.upload_ticket();
  // Passing true claims the ticket and still returns its rows. Later calls with false keep listing
  // them, but a second claim is refused.
  EXPECT_EQ(row_ids(collector.ticket_info(token, true)), ids_from(1, 1));
  EXPECT_EQ(refusal([&] { collector.ticket_info(token, true); }), CLAIMED);
  // 200 seconds is still within the ticket's 300.
  clock.advance(200);
  EXPECT_EQ(row_ids(collector.ticket_info(token, false)), ids_from(1, 1));
  EXPECT_EQ(refusal([&] { collector.ticket_info(token, true); }), CLAIMED);
}

TEST_F(UploadTickets, UnknownTokensAreExpired) {
  Collector& collector = open(1);
  const std::string token = collector.upload_ticket();
  // Includes a token one character short and one with a character too many: a token has to match
  // in full, and an unknown one gets the same message as an expired one.
  for (const std::string& wrong :
       {std::string(), token.substr(0, 47), token + "0", std::string(48, '0')}) {
    EXPECT_EQ(refusal([&] { collector.ticket_info(wrong, false); }), EXPIRED) << wrong;
  }
}

TEST_F(UploadTickets, FolderChangeRefusesTheTicketAndChangingBackRevivesIt) {
  Collector& collector = open(1);
  const std::string token = collector.upload_ticket();
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(refusal([&] { collector.ticket_info(token, false); }), EXPIRED);
  collector.change_output((scratch / "archive").string());
  // The refusal in the other folder did not use the ticket up: it can still be claimed.
  EXPECT_EQ(row_ids(collector.ticket_info(token, true)), ids_from(1, 1));
}

TEST_F(UploadTickets, RowOfAMatchTheIndexNoLongerHoldsIsLeftOut) {
  Collector& collector = open(2);
  const std::string token = collector.upload_ticket();
  // The index loses the entry outside the program and is read again.
  archive.remove(id(1));
  archive.write();
  // Going to another folder and back makes the same collector read the index again, which reopen()
  // could not show, as it would lose the ticket.
  collector.change_output((scratch / "elsewhere").string());
  collector.change_output((scratch / "archive").string());
  EXPECT_EQ(row_ids(collector.ticket_info(token, false)), ids_from(2, 2));
}

class Export : public UploadTickets {
 protected:
  // The first match's entry names the upload export "match.t-1.upload.json".
  Collector& with_upload_export() {
    // Sets only the name in the entry; the file itself is up to the test, and one test relies on
    // its absence.
    return edit_entry(id(1),
                      [](common::Json& entry) { entry["upload_file"] = "match.t-1.upload.json"; });
  }
};

TEST_F(Export, RawFileWithoutUploadExportIsServedByteForByte) {
  Collector& collector = open(1);
  EXPECT_EQ(collector.export_match(id(1)), test::replay_response());
}

TEST_F(Export, UploadExportIsServedWhenTheEntryNamesOne) {
  open(1);
  // Line breaks and spacing that a rewritten JSON text would not keep, so equality below shows
  // that the file's own bytes are served.
  const std::string upload =
      "{\r\n  \"replayData\": " +
      common::quote_json_string(
          common::parse_json(test::replay_response()).at("replayData").get<std::string>()) +
      ",\r\n  \"collectorSchema\": 1\r\n}";
  test_support::write_bytes(scratch / "archive" / "match.t-1.upload.json", upload);
  EXPECT_EQ(with_upload_export().export_match(id(1)), upload);
}

TEST_F(Export, OnlyArchivedMatchIds) {
  Collector& collector = open(1);
  for (const std::string& wrong :
       {std::string("match.t-2"), std::string("t-1"), std::string(), std::string("match.t 1")}) {
    EXPECT_EQ(refusal([&] { collector.export_match(wrong); }), NOT_ARCHIVED) << wrong;
  }
}

TEST_F(Export, ExportPathMustLieDirectlyInTheArchiveFolder) {
  open(1);
  const fs::path outside = scratch / "outside.json";
  // A valid replay response, so its content cannot be the reason for a refusal.
  test_support::write_bytes(outside, test::replay_response());

  struct Case {
    std::string name;
    common::Json upload_file;
  };
  // The subfolder does not exist, yet the answer is CHECK_PATH and not a read error, so the path
  // is judged first. The NUL case needs the explicit length: 14 characters of the file name, the
  // NUL and 19 more make 34. Without it the string would end at the NUL and name the real raw
  // file.
  std::vector<Case> cases = {
      {"parent component", "../outside.json"},
      {"absolute path", outside.string()},
      {"in a subfolder", "sub/match.t-1.json"},
      {"the folder itself", "."},
      {"not a text", 7},
      {"a NUL inside", std::string("match.t-1.json\0/../../outside.json", 34)},
  };
  if (test_support::symbolic_links_allowed(scratch.path())) {
    // The link "up" leads to the scratch folder, so up/outside.json means the file outside,
    // although its text has no parent component.
    fs::create_directory_symlink(scratch.path(), scratch / "archive" / "up");
    fs::create_symlink(outside, scratch / "archive" / "leads-out.json");
    cases.push_back({"link to a file outside", "leads-out.json"});
    cases.push_back({"through a linked folder", "up/outside.json"});
  }
  for (const Case& c : cases) {
    Collector& collector =
        edit_entry(id(1), [&c](common::Json& entry) { entry["upload_file"] = c.upload_file; });
    EXPECT_EQ(refusal([&] { collector.export_match(id(1)); }), CHECK_PATH) << c.name;
  }
  // The same checks hold for the raw file when there is no upload export.
  Collector& collector = edit_entry(id(1), [](common::Json& entry) {
    // The entry still holds the last case's upload_file, which would be used in place of the raw
    // file.
    entry.erase("upload_file");
    entry["file"] = "../outside.json";
  });
  EXPECT_EQ(refusal([&] { collector.export_match(id(1)); }), CHECK_PATH);
}

TEST_F(Export, LinkWithinTheArchiveFolderIsFine) {
  open(1);
  if (!test_support::symbolic_links_allowed(scratch.path())) {
    GTEST_SKIP() << "this system refuses symbolic links";
  }
  fs::create_symlink(scratch / "archive" / "match.t-1.json", scratch / "archive" / "alias.json");
  // A leading "./" and a link are both accepted, as the target lies directly in the archive
  // folder.
  Collector& collector =
      edit_entry(id(1), [](common::Json& entry) { entry["upload_file"] = "./alias.json"; });
  EXPECT_EQ(collector.export_match(id(1)), test::replay_response());
}

TEST_F(Export, RawFileMustBeUnchanged) {
  Collector& collector = open(1);
  const fs::path raw = scratch / "archive" / "match.t-1.json";
  // Another response under the same name: the digest in the index still belongs to the old bytes.
  test_support::write_bytes(raw, test::replay_response(3));
  EXPECT_EQ(refusal([&] { collector.export_match(id(1)); }), RAW_CHANGED);

  // Opens a new collector, so the reference above must not be used any more. An entry without a
  // digest is refused as well, not taken as unchecked.
  Collector& without_digest = edit_entry(id(1), [](common::Json& entry) { entry.erase("sha256"); });
  EXPECT_EQ(refusal([&] { without_digest.export_match(id(1)); }), RAW_CHANGED);

  fs::remove(raw);
  // Reading comes before the digest check: with the file gone, the same entry gives an IoError
  // instead of RAW_CHANGED.
  EXPECT_THROW(without_digest.export_match(id(1)), common::IoError);
}

TEST_F(Export, MissingUploadExportIsAnIoError) {
  open(1);
  Collector& collector = with_upload_export();
  // There is no falling back to the raw file, although it is present and unchanged.
  EXPECT_THROW(collector.export_match(id(1)), common::IoError);
}

TEST_F(Export, UploadExportOverThreeMillionBytesIsRefused) {
  open(1);
  Collector& collector = with_upload_export();
  std::string upload = test::replay_response();
  const fs::path path = scratch / "archive" / "match.t-1.upload.json";

  // Fills up with spaces before the last character to exactly 3,000,000 bytes, which is still
  // allowed. Spaces there do not change the JSON value.
  upload.insert(upload.size() - 1, std::string(3'000'000 - upload.size(), ' '));
  test_support::write_bytes(path, upload);
  EXPECT_EQ(collector.export_match(id(1)), upload);

  // One more space makes 3,000,001 bytes. The same collector notices, so the export is read at
  // each call.
  upload.insert(upload.size() - 1, " ");
  test_support::write_bytes(path, upload);
  EXPECT_EQ(refusal([&] { collector.export_match(id(1)); }), TOO_LARGE);
}

TEST_F(Export, ExportMustBeAReplayResponse) {
  open(1);
  Collector& collector = with_upload_export();
  // Valid JSON, but replayData is a number and not a text, so path and size pass and the content
  // check has to refuse it.
  test_support::write_bytes(scratch / "archive" / "match.t-1.upload.json", "{\"replayData\": 1}");
  EXPECT_THROW(collector.export_match(id(1)), common::ValidationError);
}

}  // namespace
}  // namespace replay_collector
