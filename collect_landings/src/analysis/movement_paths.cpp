/*
 * Builds one JSON document of the players' movement from the replay and the landing rows. Rows are
 * indexed by player, then each replay player with a row gets an entry holding the jump, the
 * landing, the drop from exit to landing and the path from the landing on. Times and landing
 * coordinates come from the row, while the path points come from the replay, scaled and rounded to
 * whole centimetres. Rows may hold numbers or the texts of a CSV read back.
 */
#include "collect_landings/movement_paths.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>

#include "collect_landings/player_samples.h"
#include "collect_landings/replay_schema.h"
#include "reading/replay_values.h"

namespace collect_landings {
namespace {

using common::Json;

const Json& row_value(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end()) throw ReplayFormatError(std::string("착지 행에 ") + key + " 값이 없습니다.");
  return *it;
}

// A numeric field of a landing row: a number truncated toward zero, or a
// text holding a decimal whole number (rows read back from a CSV).
std::int64_t row_number(const Json& row, const char* key) {
  const Json& value = row_value(row, key);
  std::optional<std::int64_t> number;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // from_chars does not accept a leading plus sign, so it is skipped; a lone "+" is left to
    // fail.
    const char* first = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    // The whole text must be consumed: "12" passes, while "12.5", "12 " and an empty text leave
    // number unset and throw below.
    if (error == std::errc() && end == last) number = truncated_whole(parsed);
  } else {
    number = truncated_whole(value);
  }
  if (!number) throw ReplayFormatError(std::string("착지 행의 ") + key + " 값이 정수가 아닙니다.");
  return *number;
}

// The map's area with its edges included, tested on the unrounded position.
struct Bounds {
  double width;
  double height;
  bool contains(const PlayerPosition& p) const {
    return p.x_cm >= 0 && p.x_cm <= width && p.y_cm >= 0 && p.y_cm <= height;
  }
};

Json triple(std::int64_t time, std::int64_t x, std::int64_t y) { return Json::array({time, x, y}); }

Json rounded_triple(const PlayerPosition& p) {
  return triple(p.time, whole_centimetres(round_half_even(p.x_cm)),
                whole_centimetres(round_half_even(p.y_cm)));
}

Json player_entry(const ReplayDocument& replay, std::size_t index, const Json& row, double scale,
                  const Bounds& map) {
  const Json& info = optional_object(replay.tree().at("p")[index], "i", "플레이어 정보(i)");
  const std::vector<PlayerPosition> positions = player_positions(replay, index, scale);
  const std::int64_t exit_time = row_number(row, "aircraft_exit_time_s");
  const std::int64_t landing_time = row_number(row, "landing_time_s");
  const std::int64_t landing_x = row_number(row, "x");
  const std::int64_t landing_y = row_number(row, "y");
  const PlayerPosition& exit = nearest_position(positions, exit_time);
  // The jump pairs the row's exit time with the coordinates of the nearest recorded position,
  // whose own time may differ.
  const Json jump_triple = rounded_triple(exit);

  Json drop_points = Json::array();
  Json points = Json::array();
  for (const PlayerPosition& position : positions) {
    // Positions off the map are dropped from both lists, so a path may have gaps.
    if (!map.contains(position)) continue;
    // A position exactly at the landing time enters both lists, which makes the drop end where the
    // ground path begins.
    if (position.time >= exit_time && position.time <= landing_time) {
      drop_points.push_back(rounded_triple(position));
    }
    if (position.time >= landing_time) points.push_back(rounded_triple(position));
  }
  // With no usable position between exit and landing, the drop becomes a straight line of two
  // points, from the jump to the landing. Neither list is left empty.
  if (drop_points.empty()) {
    drop_points.push_back(triple(exit_time, jump_triple[1], jump_triple[2]));
    drop_points.push_back(triple(landing_time, landing_x, landing_y));
  }
  if (points.empty()) points.push_back(triple(landing_time, landing_x, landing_y));

  Json entry = Json::object();
  entry["player_index"] = index;
  entry["player_name"] = info.value("n", Json(""));
  // The replay's own team wins; the row's value fills in when the replay has none, and an empty
  // text when both lack it.
  entry["team_id"] = info.contains("t") ? info.at("t") : row.value("team_id", Json(""));
  entry["jump"] = {{"time_s", exit_time},
                   {"x_cm", jump_triple[1]},
                   {"y_cm", jump_triple[2]},
                   {"method", JUMP_METHOD}};
  entry["landing"] = {{"time_s", landing_time},
                      {"x_cm", landing_x},
                      {"y_cm", landing_y},
                      {"method", row_value(row, "method")},
                      {"confidence", row_value(row, "confidence")}};
  entry["drop_points"] = std::move(drop_points);
  entry["points"] = std::move(points);
  return entry;
}

}  // namespace

Json collect_movement_paths(const ReplayDocument& replay, const std::string& match_id,
                            const std::vector<Json>& landing_rows) {
  const ReplaySchema schema = validate_schema(replay.tree());
  // Holds pointers into landing_rows, which must stay unchanged while the map is in use. Of two
  // rows with the same player index the later one wins.
  std::map<std::int64_t, const Json*> rows_by_player;
  for (const Json& row : landing_rows) rows_by_player[row_number(row, "player_index")] = &row;

  Json document = Json::object();
  document["version"] = MOVEMENT_PATHS_VERSION;
  document["match_id"] = match_id;
  document["map_id"] = map_id_text(replay.tree());
  document["map_width_cm"] = schema.width;
  document["map_height_cm"] = schema.height;
  document["position_note"] = MOVEMENT_PATHS_NOTE;
  Json players = Json::array();
  const Bounds map{static_cast<double>(schema.width), static_cast<double>(schema.height)};
  const Json& replay_players = replay.tree().at("p");
  for (std::size_t index = 0; index < replay_players.size(); ++index) {
    const auto row = rows_by_player.find(static_cast<std::int64_t>(index));
    // A player without a landing row is left out, so the place in the output array can differ from
    // player_index. The output follows the replay's order, not that of the rows.
    if (row == rows_by_player.end()) continue;
    players.push_back(player_entry(replay, index, *row->second, schema.scale, map));
  }
  document["players"] = std::move(players);
  return document;
}

}  // namespace collect_landings
