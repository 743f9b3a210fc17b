// The run's outcomes as the page reads them: the reply's shape before and
// during a run, each kind of outcome, and the waiting time of the match under
// way on the collector's clock.
#include "runs/run_outcomes.h"

#include <gtest/gtest.h>

namespace replay_collector {
namespace {

// A default-constructed object stands for run 0. The time passed in leaves no trace, as no match
// is under way.
TEST(RunOutcomes, BeforeAnyRunNothingIsKnown) {
  EXPECT_EQ(RunOutcomes().to_json(5),
            common::parse_json(
                R"({"run": 0, "kind": null, "origin": null, "current": null, "outcomes": []})"));
}

TEST(RunOutcomes, KindAndOriginByName) {
  struct Case {
    RunKind kind;
    RunOrigin origin;
    const char* kind_text;
    const char* origin_text;
  };
  const Case cases[] = {
      {RunKind::links, RunOrigin::page, "links", "page"},
      {RunKind::discovery, RunOrigin::page, "discovery", "page"},
      {RunKind::scan, RunOrigin::extension, "scan", "extension"},
      {RunKind::scan, RunOrigin::startup, "scan", "startup"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so no kind or origin carries over from the one before.
    const common::Json reply = RunOutcomes(7, c.kind, c.origin).to_json(0);
    EXPECT_EQ(reply["run"], 7);
    EXPECT_EQ(reply["kind"], c.kind_text);
    EXPECT_EQ(reply["origin"], c.origin_text);
  }
}

// Every begin_match is paired with an end_match before the next begins. Only a failed match is
// given a MatchFailure, so cause and message are null for saved and duplicate ones. The start
// times appear nowhere in the outcomes.
TEST(RunOutcomes, EachOutcomeInTheOrderTheMatchesEnded) {
  RunOutcomes run(1, RunKind::links, RunOrigin::page);
  run.begin_match("match.a", 10);
  run.end_match("match.a", MatchOutcome::saved);
  run.begin_match("match.b", 11);
  run.end_match("match.b", MatchOutcome::duplicate);
  run.begin_match("match.c", 12);
  run.end_match("match.c", MatchOutcome::failed, MatchFailure{FailureCause::http, "HTTP 503"});
  run.begin_match("match.d", 13);
  run.end_match("match.d", MatchOutcome::failed, MatchFailure{FailureCause::network, "망"});
  run.begin_match("match.e", 14);
  run.end_match("match.e", MatchOutcome::failed, MatchFailure{FailureCause::other, "깨짐"});

  EXPECT_EQ(run.to_json(20)["outcomes"], common::parse_json(R"([
      {"match_id": "match.a", "outcome": "saved", "cause": null, "message": null},
      {"match_id": "match.b", "outcome": "duplicate", "cause": null, "message": null},
      {"match_id": "match.c", "outcome": "failed", "cause": "http", "message": "HTTP 503"},
      {"match_id": "match.d", "outcome": "failed", "cause": "network", "message": "망"},
      {"match_id": "match.e", "outcome": "failed", "cause": "other", "message": "깨짐"}])"));
  // Ending the last match leaves none under way, though five outcomes are kept.
  EXPECT_EQ(run.to_json(20)["current"], nullptr);
}

TEST(RunOutcomes, TheMatchUnderWayCountsWholeSecondsOnTheGivenClock) {
  RunOutcomes run(1, RunKind::links, RunOrigin::page);
  // The start has a fraction, so the cases tell seconds elapsed from a difference of rounded clock
  // readings.
  run.begin_match("match.slow", 100.5);
  struct Case {
    double now;
    int seconds;
  };
  // A clock reading before the start (it cannot happen on a monotonic clock)
  // still never shows a negative wait.
  for (const Case c : {Case{100.5, 0}, Case{101.4, 0}, Case{130.6, 30}, Case{99.0, 0}}) {
    EXPECT_EQ(run.to_json(c.now)["current"],
              (common::Json{{"match_id", "match.slow"}, {"seconds", c.seconds}}))
        << c.now;
  }
  run.end_match("match.slow", MatchOutcome::saved);
  // However late the clock reads, an ended match no longer counts.
  EXPECT_EQ(run.to_json(200)["current"], nullptr);
}

}  // namespace
}  // namespace replay_collector
