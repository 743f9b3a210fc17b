/*
 * Pins the text phase_text gives for each listed RunPhase, so that renaming an enumerator or
 * reordering the enum cannot silently change what readers of the snapshot receive.
 */
#include "runs/run_phase.h"

#include <gtest/gtest.h>

#include <utility>

namespace replay_collector {
namespace {

TEST(RunPhase, EachPhaseHasItsSnapshotText) {
  const std::pair<RunPhase, std::string_view> cases[] = {
      {RunPhase::ready, "ready"},
      {RunPhase::connecting, "connecting"},
      {RunPhase::downloading, "downloading"},
      {RunPhase::needs_setup, "needs_setup"},
      {RunPhase::done, "done"},
      {RunPhase::partial, "partial"},
      {RunPhase::cancelled, "cancelled"},
      {RunPhase::error, "error"},
  };
  for (const auto& [phase, text] : cases) EXPECT_EQ(phase_text(phase), text);
}

}  // namespace
}  // namespace replay_collector
