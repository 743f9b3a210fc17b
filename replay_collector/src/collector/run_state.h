#pragma once
// The collector's state of the current or the last collection run, and what
// the companion extension handed over during it. `start` assigns both anew as
// a whole, so no field of an earlier run can be left behind.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/json.h"
#include "runs/hand_over.h"
#include "runs/run_outcomes.h"
#include "runs/run_phase.h"

namespace replay_collector {

struct RunState {
  bool cancelled = false;  // a stop was asked for; `stop` sets it also between runs
  RunPhase phase = RunPhase::ready;
  std::int64_t completed = 0;
  std::int64_t total = 0;
  std::optional<double> scan_deadline;  // monotonic seconds
  std::optional<common::Json> last_result;
  RunOutcomes outcomes;
};

struct HandOver {
  std::optional<std::string> nonce;  // present while a discovery or a scan waits
  bool multi = false;                // the run is a multi-account scan
  std::vector<std::string> discovered;
  std::optional<common::Json> profile;
  common::Json ranks = common::Json::object();
  std::vector<ScanBatch> batches;
  std::set<std::string> seen_profiles;
};

}  // namespace replay_collector
