// The run's outcomes as the collector keeps them: one per processed match
// with the failure's wording and cause, the match under way with its waiting
// time, a stopped run, a run larger than the activity log, and a new run
// starting afresh with its kind and origin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "platform/http_client.h"
#include "run_harness.h"

namespace replay_collector {
namespace {

using common::Json;
using run_harness::Gate;
using run_harness::RunTest;
using Ids = std::vector<std::string>;

// The collector's own wording; the text of the thrown NetworkError does not appear in it.
const std::string NETWORK_FAILURE = "네트워크 연결에 실패했습니다. 잠시 후 다시 시도하세요.";

// The defaults become JSON null, so a saved or duplicate match is expected to hold "cause" and
// "message" as null.
Json outcome(const std::string& match_id, const std::string& kind, const Json& cause = nullptr,
             const Json& message = nullptr) {
  return {{"match_id", match_id}, {"outcome", kind}, {"cause", cause}, {"message", message}};
}

class RunOutcomeStore : public RunTest {
 protected:
  Json outcomes() { return collector().run_outcomes(); }
};

TEST_F(RunOutcomeStore, SavedDuplicateAndEachCauseOfFailure) {
  // The first run archives match.old, which makes it a duplicate in the second run.
  collector().start(Ids{"match.old"});
  ASSERT_TRUE(idle());
  bridge.answer("match.gone", [](const std::string&) -> std::string {
    throw platform::HttpStatusError(503, "503 Service Unavailable");
  });
  bridge.answer("match.offline", [](const std::string&) -> std::string {
    throw platform::NetworkError("Could not resolve host");
  });
  bridge.answer("match.odd", [](const std::string&) -> std::string {
    throw common::ValidationError("리플레이 형식이 다릅니다.");
  });
  // match.new has no scripted answer, so the fake Bridge returns a valid replay for it.
  collector().start(Ids{"match.old", "match.new", "match.gone", "match.offline", "match.odd"});
  ASSERT_TRUE(idle());

  const Json reply = outcomes();
  // The count includes the run that prepared match.old.
  EXPECT_EQ(reply["run"], 2);
  EXPECT_EQ(reply["kind"], "links");
  EXPECT_EQ(reply["origin"], "page");
  EXPECT_EQ(reply["current"], nullptr);
  // Outcomes follow the order in which the matches were asked for, and one failure does not end
  // the run. The HTTP message is built from the status code, while a ValidationError keeps its own
  // text. The outer parentheses keep the commas inside the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(reply["outcomes"],
            (Json{outcome("match.old", "duplicate"), outcome("match.new", "saved"),
                  outcome("match.gone", "failed", "http",
                          "HTTP 503 · Bridge에서 경기 조회가 가능한지 확인하세요."),
                  outcome("match.offline", "failed", "network", NETWORK_FAILURE),
                  outcome("match.odd", "failed", "other", "리플레이 형식이 다릅니다.")}));
}

// The gate holds the second download on the run thread, so the test can look at the run, move the
// clock and stop it at a known point.
TEST_F(RunOutcomeStore, StoppedRunKeepsWhatEndedAndShowsTheWaitOfTheMatchUnderWay) {
  Gate& gate = new_gate();
  bridge.answer("match.second", [&](const std::string& id) {
    gate.pass();
    return run_harness::replay_response(id);
  });
  collector().start(Ids{"match.first", "match.second", "match.third"});
  // Without this wait the run might still be at the first match when the outcomes are read.
  ASSERT_TRUE(gate.wait_entered());

  // The waiting time is the collector's: it moves with its clock alone.
  EXPECT_EQ(outcomes()["current"], (Json{{"match_id", "match.second"}, {"seconds", 0}}));
  clock.advance(42.7);
  // Whole seconds, rounded down: 42.7 gives 42.
  EXPECT_EQ(outcomes()["current"], (Json{{"match_id", "match.second"}, {"seconds", 42}}));
  EXPECT_EQ(outcomes()["outcomes"], Json{outcome("match.first", "saved")});

  // The stop must come before the gate opens; otherwise the run could go on to the third match.
  collector().stop();
  gate.open();
  ASSERT_TRUE(idle());
  EXPECT_EQ(collector().state()["phase"], "cancelled");
  const Json reply = outcomes();
  EXPECT_EQ(reply["current"], nullptr);
  // The download under way is still finished and saved after the stop. The third match was never
  // begun and has no outcome at all.
  EXPECT_EQ(reply["outcomes"],
            (Json{outcome("match.first", "saved"), outcome("match.second", "saved")}));
}

TEST_F(RunOutcomeStore, FiftyFailedMatchesAllKeepTheirReasonsBeyondTheLog) {
  Ids ids;
  for (int n = 1; n <= 50; ++n) {
    ids.push_back("match.lost-" + std::to_string(n));
    bridge.answer(ids.back(), [](const std::string&) -> std::string {
      throw platform::NetworkError("Could not resolve host");
    });
  }
  // All fifty fail, so each must keep a cause and a message.
  collector().start(ids);
  ASSERT_TRUE(idle());

  // The log keeps its last 60 lines only; the outcomes keep every match.
  EXPECT_EQ(collector().state()["logs"].size(), LOG_LINES);
  const Json list = outcomes()["outcomes"];
  // An assertion that ends the test, because the loop below reads list by the indexes of ids.
  ASSERT_EQ(list.size(), 50u);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(list[i], outcome(ids[i], "failed", "network", NETWORK_FAILURE));
  }
}

// Leaves one failed outcome behind first, so that the empty lists below show that a new run drops
// the outcomes of the one before.
TEST_F(RunOutcomeStore, ANewRunStartsAfreshWithItsKindAndOrigin) {
  bridge.answer("match.bad",
                [](const std::string&) -> std::string { throw platform::NetworkError("down"); });
  collector().start(Ids{"match.bad"});
  ASSERT_TRUE(idle());
  ASSERT_EQ(outcomes()["outcomes"].size(), 1u);

  struct Case {
    bool multi;
    RunOrigin origin;
    const char* kind;
    const char* origin_text;
  };
  const Case cases[] = {
      {false, RunOrigin::page, "discovery", "page"},
      {true, RunOrigin::extension, "scan", "extension"},
      {true, RunOrigin::startup, "scan", "startup"},
  };
  // The failed run was number 1, so the three cases expect 2, 3 and 4.
  int number = 1;
  for (const Case& c : cases) {
    // Without match IDs the run waits for the extension, so the reply is read while the run has
    // nothing processed yet.
    collector().start(std::nullopt, DISCOVERY_SECONDS, "", c.multi, c.origin);
    const Json reply = outcomes();
    EXPECT_EQ(reply["run"], ++number);
    EXPECT_EQ(reply["kind"], c.kind);
    EXPECT_EQ(reply["origin"], c.origin_text);
    EXPECT_EQ(reply["outcomes"], Json::array());
    collector().stop();
    // The run must be over before the next case starts another.
    ASSERT_TRUE(idle());
  }
}

}  // namespace
}  // namespace replay_collector
