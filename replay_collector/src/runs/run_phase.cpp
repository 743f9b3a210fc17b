#include "runs/run_phase.h"

#include <array>
#include <cstddef>

namespace replay_collector {

namespace {

// In the order of the enum's values.
constexpr std::array<std::string_view, 8> PHASE_TEXTS = {
    "ready", "connecting", "downloading", "needs_setup", "done", "partial", "cancelled", "error",
};

}  // namespace

std::string_view phase_text(RunPhase phase) { return PHASE_TEXTS[static_cast<std::size_t>(phase)]; }

}  // namespace replay_collector
