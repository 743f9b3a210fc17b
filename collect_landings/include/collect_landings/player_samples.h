#pragma once
// What the analysis reads of one player object of a replay document: the
// aircraft exit time and the positions, shared by the landing estimation, the
// aircraft path fit and the movement paths.
#include <cstdint>
#include <vector>

#include "collect_landings/replay_document.h"
#include "common/json.h"

namespace collect_landings {

inline constexpr int VEHICLE_RIDE = 0;
inline constexpr int VEHICLE_LEAVE = 1;

struct PlayerPosition {
  std::int64_t time;  // whole seconds
  double x_cm;
  double y_cm;
};

// The time of the player's first vehicle leave (the jump from the aircraft),
// truncated toward zero.
std::int64_t first_aircraft_leave(const common::Json& player);

// The positions of the player at `index` of the replay's "p", in replay
// order, neither sorted nor filtered, with coordinates multiplied by the scale
// (centimetres per position unit).
std::vector<PlayerPosition> player_positions(const ReplayDocument& replay, std::size_t index,
                                             double scale_cm);

// The first position whose time is nearest to `time`; `positions` must not be
// empty.
const PlayerPosition& nearest_position(const std::vector<PlayerPosition>& positions,
                                       std::int64_t time);

}  // namespace collect_landings
