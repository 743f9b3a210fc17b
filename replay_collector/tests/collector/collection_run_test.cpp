// The collection run from match IDs: start and its refusals, the download
// loop with its log lines and failure wording, stop, the result and the
// failure of the run's frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/json_write.h"
#include "index_copy.h"
#include "platform/http_client.h"
#include "run_harness.h"

namespace replay_collector {
namespace {

using run_harness::Gate;
using run_harness::replay_response;
using run_harness::RunTest;
using Ids = std::vector<std::string>;

// The same refusal is expected for a second start with match IDs and for one without.
const std::string BUSY = "이미 수집 중입니다. 완료하거나 중지한 뒤 다시 시작하세요.";
// Opens the log of a run that was started without a nickname.
const std::string NO_COLLECTOR =
    "수집자·티어 정보가 없습니다. 확장 기능 업데이트 후 Bridge 목록 수집을 이용하면 자동 "
    "보관됩니다.";
using run_harness::KEPT;

// Counts repetitions, not bytes. "가" takes three bytes in UTF-8, so 180 of them are 540 bytes, and
// a cut made by bytes would give a different line.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

using CollectionRun = RunTest;

TEST_F(CollectionRun, EveryKindOfOutcomeInOneRun) {
  // A first run archives match.old, so that the second run meets it as a duplicate.
  collector().start(Ids{"match.old"});
  ASSERT_TRUE(idle());

  bridge.answer("match.new", [](const std::string& id) { return replay_response(id, 3); });
  // The return type is spelled out because a body that only throws would be deduced as void.
  bridge.answer("match.gone", [](const std::string&) -> std::string {
    throw platform::HttpStatusError(503, "503 Service Unavailable");
  });
  bridge.answer("match.offline", [](const std::string&) -> std::string {
    throw platform::NetworkError("Could not resolve host");
  });
  // A message of the failure itself is cut to 180 code points.
  bridge.answer("match.odd", [](const std::string&) -> std::string {
    throw common::ValidationError(repeat("가", 200));
  });
  bridge.answer("match.broken", [](const std::string&) -> std::string {
    throw common::IoError("connection reset");
  });
  const Ids ids{"match.old",     "match.new", "match.gone",
                "match.offline", "match.odd", "match.broken"};
  collector().start(ids);
  ASSERT_TRUE(idle());

  const std::vector<std::string> lines = logs();
  // The second run writes one opening line, two lines for each of six matches and one closing
  // line: 1 + 12 + 1 = 14. Lines of the first run stand before them.
  const std::vector<std::string> second_run(lines.end() - 14, lines.end());
  EXPECT_EQ(second_run,
            (std::vector<std::string>{
                NO_COLLECTOR,
                "다운로드 중 · match.old",
                "중복 건너뜀 · match.old",
                "다운로드 중 · match.new",
                saved_line("match.new", 3),
                "다운로드 중 · match.gone",
                "실패 · match.gone · HTTP 503 · Bridge에서 경기 조회가 가능한지 확인하세요.",
                "다운로드 중 · match.offline",
                "실패 · match.offline · 네트워크 연결에 실패했습니다. 잠시 후 다시 시도하세요.",
                "다운로드 중 · match.odd",
                "실패 · match.odd · " + repeat("가", 180),
                "다운로드 중 · match.broken",
                "실패 · match.broken · connection reset",
                "수집 완료 · 신규 1 · 중복 1 · 실패 4" + KEPT,
            }));
  const common::Json state = collector().state();
  // One match was saved, yet the four failures keep the run from ending as "done".
  EXPECT_EQ(state["phase"], "partial");
  // Counts matches dealt with, not matches saved: 1 new, 1 duplicate and 4 failed make 6.
  EXPECT_EQ(state["completed"], 6);
  EXPECT_EQ(state["total"], 6);
  EXPECT_EQ(state["busy"], false);
  EXPECT_EQ(state["waiting"], false);
  // Compared as text so that the order of the members is fixed too. "match_ids" lists the failed
  // and the skipped matches as well, in the order asked for.
  EXPECT_EQ(common::to_compact(state["last_result"], false),
            R"({"new": 1, "duplicates": 1, "failed": 4, "profiles": 0, "detected_accounts": [], )"
            R"("matches": 6, "match_ids": ["match.old", "match.new", "match.gone", )"
            R"("match.offline", "match.odd", "match.broken"]})");
  // The duplicate was not fetched again.
  EXPECT_EQ(bridge.requested(), (Ids{"match.old", "match.new", "match.gone", "match.offline",
                                     "match.odd", "match.broken"}));
}

TEST_F(CollectionRun, AllDuplicatesIsDone) {
  collector().start(Ids{"match.a", "match.b"});
  ASSERT_TRUE(idle());
  EXPECT_EQ(phase(), "done");
  EXPECT_EQ(logs().back(), "수집 완료 · 신규 2 · 중복 0 · 실패 0" + KEPT);

  collector().start(Ids{"match.b", "match.a"});
  ASSERT_TRUE(idle());
  // A run that saves nothing new still ends as "done"; duplicates do not count as failures.
  EXPECT_EQ(phase(), "done");
  EXPECT_EQ(logs().back(), "수집 완료 · 신규 0 · 중복 2 · 실패 0" + KEPT);
  // The IDs follow the order of this start, b before a, not the order in which they were archived.
  EXPECT_EQ(collector().state()["last_result"]["match_ids"], common::Json({"match.b", "match.a"}));
}

TEST_F(CollectionRun, TypedNicknameRecordsEveryMatchBeforeTheFirstDownload) {
  // Filled in while the first download is being answered and read only after idle() has returned,
  // so the two threads do not meet on it.
  common::Json at_first_fetch;
  bridge.answer("match.a", [&](const std::string& id) {
    at_first_fetch = collector().state();
    return replay_response(id);
  });
  EXPECT_EQ(collector().state()["known_accounts"], common::Json::array());
  // The blanks around the nickname are cut off; the records and the log below show it without
  // them.
  collector().start(Ids{"match.a", "match.b"}, DISCOVERY_SECONDS, "  보관자  ");
  ASSERT_TRUE(idle());

  // The snapshot taken before the run shows the new records at once.
  EXPECT_EQ(at_first_fetch["metadata_records"], 2);
  EXPECT_EQ(at_first_fetch["collector_records"].size(), 2u);
  EXPECT_EQ(at_first_fetch["known_accounts"], common::Json({"보관자"}));
  EXPECT_EQ(logs().front(), "수집자 보관자 · 경기 통계 0개 보관 · 조회되지 않은 티어는 미확인");
  const common::Json index = test::index_copy(collector());
  for (const char* id : {"match.a", "match.b"}) {
    const common::Json records = collector().rank_records_for(id);
    ASSERT_EQ(records.size(), 1u) << id;
    EXPECT_EQ(records[0]["nickname"], "보관자");
    // A typed nickname brings no rank with it, so the record says so and leaves no gap.
    EXPECT_EQ(records[0]["rank_status"], "unavailable");
    const common::Json& entry = index.at(id);
    ASSERT_TRUE(entry.contains("upload_file")) << id;
    // The entry only names its exports; this checks that the named files are there too.
    EXPECT_TRUE(
        std::filesystem::is_regular_file(archive() / entry["upload_file"].get<std::string>()));
    EXPECT_TRUE(
        std::filesystem::is_regular_file(archive() / entry["metadata_file"].get<std::string>()));
  }
}

TEST_F(CollectionRun, StartRefusals) {
  // Holds the first run inside its download, so the starts below certainly meet a busy collector.
  Gate& gate = new_gate();
  bridge.answer("match.slow", [&](const std::string& id) {
    gate.pass();
    return replay_response(id);
  });
  collector().start(Ids{"match.slow"});
  // The state is copied only once the download is under way. Earlier, the run itself could still
  // change it and upset the comparison below.
  ASSERT_TRUE(gate.wait_entered());
  const common::Json before = collector().state();

  // A bad nickname is judged before the busy test.
  for (const common::Json& nickname :
       {common::Json(5), common::Json("이름\n"), common::Json(repeat("가", 65))}) {
    try {
      collector().start(Ids{"match.other"}, DISCOVERY_SECONDS, nickname);
      ADD_FAILURE() << nickname;
    } catch (const common::ValidationError& refusal) {
      EXPECT_EQ(std::string(refusal.what()), "수집자·티어 정보 형식을 확인하세요.");
    }
  }
  // Both ways to start are refused: with match IDs and with the wait for the extension.
  for (bool with_ids : {true, false}) {
    try {
      collector().start(with_ids ? std::optional(Ids{"match.other"}) : std::nullopt);
      ADD_FAILURE() << "second run started";
    } catch (const common::ValidationError& refusal) {
      EXPECT_EQ(std::string(refusal.what()), BUSY);
    }
  }
  // Refusals go to the caller only; they leave no log line and do not touch the run under way.
  EXPECT_EQ(collector().state(), before);

  gate.open();
  ASSERT_TRUE(idle());
  EXPECT_EQ(phase(), "done");
  collector().start(Ids{"match.other"});
  ASSERT_TRUE(idle());
  // match.other appears once, from the start that was accepted after the first run had ended.
  EXPECT_EQ(bridge.requested(), (Ids{"match.slow", "match.other"}));
}

TEST_F(CollectionRun, StopDuringDownloadsFinishesTheMatchUnderWay) {
  Gate& gate = new_gate();
  bridge.answer("match.first", [&](const std::string& id) {
    gate.pass();
    return replay_response(id);
  });
  const Ids ids{"match.first", "match.second", "match.third"};
  collector().start(ids);
  ASSERT_TRUE(gate.wait_entered());
  // The stop is given while the first download is held and the gate opens only afterwards, so the
  // outcome does not depend on timing.
  collector().stop();
  gate.open();
  ASSERT_TRUE(idle());

  EXPECT_EQ(bridge.requested(), Ids{"match.first"});
  const common::Json state = collector().state();
  EXPECT_EQ(state["phase"], "cancelled");
  // The match under way is still saved and counted; the stop takes effect before the next request.
  EXPECT_EQ(state["stored"], 1);
  EXPECT_EQ(state["completed"], 1);
  // The total stays at the three matches asked for, and "match_ids" names them all, though only
  // one was dealt with.
  EXPECT_EQ(state["total"], 3);
  EXPECT_EQ(state["message"], "중지됨 · 신규 1 · 중복 0 · 실패 0" + KEPT);
  EXPECT_EQ(state["last_result"]["match_ids"], common::Json(ids));
  EXPECT_EQ(state["last_result"]["new"], 1);
}

TEST_F(CollectionRun, StopWithoutARunDoesNotReachTheNextRun) {
  // A stop while idle must leave nothing behind that would cancel the run started next.
  collector().stop();
  EXPECT_EQ(phase(), "ready");
  collector().start(Ids{"match.a"});
  ASSERT_TRUE(idle());
  EXPECT_EQ(phase(), "done");
  EXPECT_EQ(bridge.requested(), Ids{"match.a"});
}

TEST_F(CollectionRun, RecordsThatCannotBeWrittenEndTheRunWithAnError) {
  // A folder where the records file's temporary file must go.
  std::filesystem::create_directories(archive() / "collector_records.json.tmp" / "x");
  collector().start(Ids{"match.a"}, DISCOVERY_SECONDS, "보관자");
  ASSERT_TRUE(idle());

  const common::Json state = collector().state();
  EXPECT_EQ(state["phase"], "error");
  // The run failed before it had anything to sum up, so there is no result, not even one with
  // zeros.
  EXPECT_EQ(state["last_result"], nullptr);
  EXPECT_EQ(state["busy"], false);
  // Records are written before the first download, so this failure leaves no match requested.
  EXPECT_TRUE(bridge.requested().empty());
  ASSERT_EQ(state["logs"].size(), 1u);
  const std::string line = state["message"];
  const std::string prefix = "수집 기록 저장 실패 · ";
  // The middle of the line comes from the system and may differ, so only its two ends are
  // compared.
  ASSERT_TRUE(line.starts_with(prefix)) << line;
  ASSERT_TRUE(line.ends_with(KEPT)) << line;
  // Longer than both ends together, which means that a reason does stand between them.
  EXPECT_GT(line.size(), prefix.size() + KEPT.size());
}

TEST_F(CollectionRun, FrameFailureMessageIsCutTo160CodePoints) {
  // Replaces the writer of the records with one that throws a known text, so the whole line can be
  // compared, unlike in the test above.
  use_records_writer(
      [](const auto&, const auto&, const auto&) { throw common::IoError(repeat("가", 200)); });
  collector().start(Ids{"match.a"}, DISCOVERY_SECONDS, "보관자");
  ASSERT_TRUE(idle());
  // The limit is 160 here but 180 for the failure of a single match. It applies to the reason
  // alone; the words around it are not counted.
  EXPECT_EQ(logs(), std::vector<std::string>{"수집 기록 저장 실패 · " + repeat("가", 160) + KEPT});
  EXPECT_EQ(phase(), "error");
}

TEST_F(CollectionRun, StartWithoutIdsWaitsForTheExtension) {
  collector().start(std::nullopt);
  const common::Json state = collector().state();
  // Without IDs the run counts as busy and waiting at once, before the extension has sent
  // anything.
  EXPECT_EQ(state["phase"], "connecting");
  EXPECT_EQ(state["waiting"], true);
  EXPECT_EQ(state["busy"], true);
  EXPECT_EQ(state["scan_seconds_left"], 180);
  EXPECT_EQ(pending_nonce().size(), 48u);
  // Nothing answers the waiting run in this test, so the stop is what ends it.
  collector().stop();
  ASSERT_TRUE(idle());
}

}  // namespace
}  // namespace replay_collector
