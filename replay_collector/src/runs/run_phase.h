#pragma once
// The stage of the collector's work, as the state snapshot names it.
#include <string_view>

namespace replay_collector {

enum class RunPhase {
  ready,        // no run has started yet
  connecting,   // waits for the companion extension
  downloading,  // downloads the run's matches
  needs_setup,  // the wait ended with nothing handed over and no stop
  done,         // ended without failed matches
  partial,      // ended with at least one failed match
  cancelled,    // ended after a stop
  error,        // broke off with an unexpected failure
};

// The snapshot's "phase" text of `phase`.
std::string_view phase_text(RunPhase phase);

}  // namespace replay_collector
