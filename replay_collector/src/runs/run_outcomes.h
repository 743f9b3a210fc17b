#pragma once
// What the page is told of a run as data: what kind of run it is and who
// started it, the match being downloaded and since when, and each finished
// match's outcome. It holds one entry per match the run has processed, so it
// is as large as the run and no larger; a new run starts a new one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

namespace replay_collector {

// Links: started with match IDs; discovery and scan wait for the extension.
enum class RunKind { links, discovery, scan };
// Who asked for the run: the collector page, the companion extension (a scan
// from its popup), or the collector itself at start-up.
enum class RunOrigin { page, extension, startup };
enum class MatchOutcome { saved, duplicate, failed };
// Why a match failed: Bridge answered with an HTTP error, Bridge could not be
// reached, or anything else (a bad replay, a disk failure).
enum class FailureCause { http, network, other };

struct MatchFailure {
  FailureCause cause;
  std::string message;  // as the run's "실패 · " log line ends
};

class RunOutcomes {
 public:
  // No run yet: number 0.
  RunOutcomes() = default;
  // The run numbered `number` (1 for the first run since the program began).
  RunOutcomes(std::uint64_t number, RunKind kind, RunOrigin origin)
      : number_(number), kind_(kind), origin_(origin) {}

  // The download of `match_id` begins at `now` (monotonic seconds).
  void begin_match(const std::string& match_id, double now);
  // The match under way ended; `failure` absent: saved or a duplicate.
  void end_match(const std::string& match_id, MatchOutcome outcome,
                 std::optional<MatchFailure> failure = std::nullopt);

  // {"run", "kind", "origin", "current": {"match_id", "seconds"} or null,
  //  "outcomes": [{"match_id", "outcome", "cause", "message"}, ...]};
  // "seconds" is the whole seconds from the match's start to `now`; "cause"
  // and "message" are null unless the match failed. Before any run "kind" and
  // "origin" are null.
  common::Json to_json(double now) const;

 private:
  struct Entry {
    std::string match_id;
    MatchOutcome outcome;
    std::optional<MatchFailure> failure;
  };
  struct Current {
    std::string match_id;
    double since;
  };

  std::uint64_t number_ = 0;
  std::optional<RunKind> kind_;
  std::optional<RunOrigin> origin_;
  std::optional<Current> current_;
  std::vector<Entry> outcomes_;
};

}  // namespace replay_collector
