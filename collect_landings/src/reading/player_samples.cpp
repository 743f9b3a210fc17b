/*
 * Extracts from one player's data the time of the first leave event and the list of scaled
 * positions, and finds the position nearest to a time. The tree serves to check the shape of the
 * position data, while the numbers come from the columns held beside it. Data of the wrong shape
 * ends in an exception, not a partial result.
 */
#include "collect_landings/player_samples.h"

#include <cstdlib>

#include "collect_landings/replay_schema.h"
#include "reading/replay_values.h"

namespace collect_landings {
namespace {

using common::Json;

const Json& player_object(const Json& player) {
  if (!player.is_object()) throw ReplayFormatError("플레이어 항목이 객체가 아닙니다.");
  return player;
}

// A position array of the document is among the replay's columns, its place
// in the tree left empty; anything else in its place fails or counts as empty
// here, as it stands.
const NumberColumn& position_array(const Json& samples, const char* key,
                                   const std::optional<NumberColumn>& column) {
  // Static because a reference to it is returned.
  static const NumberColumn EMPTY;
  optional_array(samples, key, "positions");
  return column ? *column : EMPTY;
}

bool is_leave(const Json& kind) {
  // The type test comes first, so a kind that is no number is passed over instead of being read as
  // one.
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
  // The first in list order, which need not be the smallest time. Equal lengths make times[i]
  // valid for each kind.
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (is_leave(kinds[i])) return whole_seconds(times[i], "vehicleEvents");
  }
  throw ReplayFormatError("수송기 Leave 이벤트가 없습니다.");
}

std::vector<PlayerPosition> player_positions(const ReplayDocument& replay, std::size_t index,
                                             double scale_cm) {
  const Json& player = replay.tree().at("p").at(index);
  const Json& samples = optional_object(player_object(player), "p", "positions");
  const PositionColumns& columns = replay.positions(index);
  const NumberColumn& times = position_array(samples, "t", columns.t);
  const NumberColumn& xs = position_array(samples, "x", columns.x);
  const NumberColumn& ys = position_array(samples, "y", columns.y);
  const std::size_t size = times.values.size();
  // Refusing an empty list here means the result has at least one position, which nearest_position
  // needs.
  if (size == 0 || size != xs.values.size() || size != ys.values.size()) {
    throw ReplayFormatError("positions의 t/x/y 길이가 다르거나 비어 있습니다.");
  }
  std::vector<PlayerPosition> positions;
  positions.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    // For a column of numbers alone, first_non_number is its length, which i never reaches. For
    // times 1, "a", 3 it is 1, so the second pass throws before the 0 stored there is used.
    const auto time = i == times.first_non_number ? std::nullopt : truncated_whole(times.values[i]);
    if (!time) throw ReplayFormatError("positions의 시간 값이 올바르지 않습니다.");
    if (i == xs.first_non_number || i == ys.first_non_number)
      throw ReplayFormatError("positions에 숫자가 아닌 값이 있습니다.");
    positions.push_back({*time, xs.values[i] * scale_cm, ys.values[i] * scale_cm});
  }
  return positions;
}

const PlayerPosition& nearest_position(const std::vector<PlayerPosition>& positions,
                                       std::int64_t time) {
  // Needs a non-empty list, in any order. On a tie the earlier entry stays: for time 12, positions
  // at 10 and 14 are both 2 away and the one at 10 is kept. The result refers into the list and
  // must not outlive it.
  const PlayerPosition* best = &positions.front();
  for (const auto& position : positions) {
    if (std::llabs(position.time - time) < std::llabs(best->time - time)) best = &position;
  }
  return *best;
}

}  // namespace collect_landings
