/*
 * Reads a player's aircraft leave time and positions from the replay's JSON and finds the position
 * nearest to a time. Events and positions are stored as parallel arrays, so their lengths are
 * compared before one index is used across them; a mismatch is a format error.
 */
#include "collect_landings/player_samples.h"

#include <cstdlib>

#include "collect_landings/replay_schema.h"
#include "replay_values.h"

namespace collect_landings {
namespace {

using common::Json;

const Json& player_object(const Json& player) {
  if (!player.is_object()) throw ReplayFormatError("플레이어 항목이 객체가 아닙니다.");
  return player;
}

bool is_leave(const Json& kind) {
  // An event kind that is not a number is passed over, not reported as an error.
  return common::is_number(kind) && number_value(kind, "vehicleEvents") == VEHICLE_LEAVE;
}

}  // namespace

std::int64_t first_aircraft_leave(const Json& player) {
  const Json& events = optional_object(player_object(player), "v", "vehicleEvents");
  const Json& times = optional_array(events, "t", "vehicleEvents");
  const Json& kinds = optional_array(events, "e", "vehicleEvents");
  if (times.size() != kinds.size()) {
    throw ReplayFormatError("vehicleEvents의 시간/종류 길이가 다릅니다.");
  }
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The first leave in array order wins, even if a later entry has an earlier time.
    if (is_leave(kinds[i])) return whole_seconds(times[i], "vehicleEvents");
  }
  throw ReplayFormatError("수송기 Leave 이벤트가 없습니다.");
}

std::vector<PlayerPosition> player_positions(const Json& player, double scale_cm) {
  const Json& samples = optional_object(player_object(player), "p", "positions");
  const Json& times = optional_array(samples, "t", "positions");
  const Json& xs = optional_array(samples, "x", "positions");
  const Json& ys = optional_array(samples, "y", "positions");
  // Refusing empty arrays here also means that a returned list has the first element
  // nearest_position needs.
  if (times.empty() || times.size() != xs.size() || times.size() != ys.size()) {
    throw ReplayFormatError("positions의 t/x/y 길이가 다르거나 비어 있습니다.");
  }
  std::vector<PlayerPosition> positions;
  positions.reserve(times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    positions.push_back({whole_seconds(times[i], "positions"),
                         number_value(xs[i], "positions") * scale_cm,
                         number_value(ys[i], "positions") * scale_cm});
  }
  return positions;
}

const PlayerPosition& nearest_position(const std::vector<PlayerPosition>& positions,
                                       std::int64_t time) {
  // Precondition: the list is not empty. The result refers into it and is valid only as long as
  // the list is.
  const PlayerPosition* best = &positions.front();
  for (const auto& position : positions) {
    // The strict comparison leaves a tie with the earlier entry: for time 12, entries at 10 and
    // then 14 give 10.
    if (std::llabs(position.time - time) < std::llabs(best->time - time)) best = &position;
  }
  return *best;
}

}  // namespace collect_landings
