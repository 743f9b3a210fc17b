#pragma once
// The movement paths document of one match: per player with a landing row,
// the jump from the aircraft, the estimated landing, the on-map positions from
// the jump to the landing (drop_points) and from the landing to the last
// sample (points). A library operation for views such as a map; the analysis
// tool does not write it.
#include <string>
#include <string_view>
#include <vector>

#include "collect_landings/replay_document.h"
#include "common/json.h"

namespace collect_landings {

inline constexpr int MOVEMENT_PATHS_VERSION = 2;
inline constexpr std::string_view MOVEMENT_PATHS_NOTE =
    "drop_points run from aircraft Leave to estimated landing; points run from estimated landing "
    "to the last recorded Bridge 2D sample";
inline constexpr std::string_view JUMP_METHOD = "nearest_position_to_aircraft_leave_event";

// `landing_rows` as collect_landings gives them; numeric fields may also be
// decimal whole numbers as text (rows read back from a CSV). When two rows
// name the same player, the later one counts.
common::Json collect_movement_paths(const ReplayDocument& replay, const std::string& match_id,
                                    const std::vector<common::Json>& landing_rows);

}  // namespace collect_landings
