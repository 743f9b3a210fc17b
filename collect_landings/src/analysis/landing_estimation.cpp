/*
 * Finds where each player landed and turns the results into rows. A player's positions become
 * speed segments; the landing is the first point after the aircraft exit where flight speed has
 * been seen and a window of segments stays slow. When no such point exists, the position nearest
 * to 45 seconds after the exit stands in, marked with low confidence. One player's failure, or a
 * landing off the map, ends the whole collection with an error that names the player.
 */
#include "collect_landings/landing_estimation.h"

#include <algorithm>
#include <cmath>

#include "analysis/number_text.h"
#include "collect_landings/replay_schema.h"
#include "reading/replay_values.h"

namespace collect_landings {
namespace {

using common::Json;

// Ground speed between two successive positions; height plays no part.
struct Segment {
  std::size_t position_index;  // the later of its two positions
  std::int64_t end_time;
  double speed_mps;
};

// Pairs whose time does not move forward make no segment.
std::vector<Segment> segments_of(const std::vector<PlayerPosition>& positions) {
  std::vector<Segment> segments;
  segments.reserve(positions.size());
  for (std::size_t i = 1; i < positions.size(); ++i) {
    const PlayerPosition& from = positions[i - 1];
    const PlayerPosition& to = positions[i];
    const std::int64_t step = to.time - from.time;
    if (step <= 0) continue;
    // Centimetres to metres: a move of 300 by 400 cm is 5 m, and over 2 seconds gives 2.5 m/s.
    const double metres = std::hypot(to.x_cm - from.x_cm, to.y_cm - from.y_cm) / 100.0;
    segments.push_back({i, to.time, metres / static_cast<double>(step)});
  }
  return segments;
}

// The window starts at segment k and holds the following segments (up to
// GROUND_WINDOW_SEGMENTS in all) that end at most GROUND_WINDOW_SECONDS after
// it; a short window proves nothing.
bool is_ground_window(const std::vector<Segment>& segments, std::size_t k) {
  const std::size_t end = std::min(segments.size(), k + GROUND_WINDOW_SEGMENTS);
  std::vector<double> speeds;
  for (std::size_t j = k; j < end; ++j) {
    if (segments[j].end_time - segments[k].end_time <= GROUND_WINDOW_SECONDS) {
      speeds.push_back(segments[j].speed_mps);
    }
  }
  if (speeds.size() < 2) return false;
  std::sort(speeds.begin(), speeds.end());
  // For an even count this takes the upper of the two middle speeds: of {1, 2, 3, 4} it is 3. The
  // limit on the fastest segment rejects a window that a low median alone would let through.
  return speeds[speeds.size() / 2] <= GROUND_MEDIAN_SPEED_MPS &&
         speeds.back() <= GROUND_MAX_SPEED_MPS;
}

}  // namespace

LandingEstimate estimate_landing(const std::vector<PlayerPosition>& positions,
                                 std::int64_t exit_time) {
  const std::vector<Segment> segments = segments_of(positions);
  bool seen_flying = false;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const Segment& segment = segments[k];
    if (segment.end_time <= exit_time) continue;
    // Set before the minimum delay is checked, so flight seen in the first seconds after the exit
    // still counts. Without the flag, a slow stretch before any flight could pass for a landing.
    if (segment.speed_mps >= FLIGHT_SPEED_MPS) seen_flying = true;
    if (segment.end_time < exit_time + MIN_SECONDS_AFTER_EXIT) continue;
    if (seen_flying && is_ground_window(segments, k)) {
      // The landing is the end of the window's first segment, not its start: the first position
      // reached at ground speed.
      return {positions[segment.position_index], METHOD_SUSTAINED_GROUND_SPEED, CONFIDENCE_HIGH};
    }
  }
  // With an exit at 100 s this takes the position nearest to 145 s.
  return {nearest_position(positions, exit_time + 45), METHOD_TIME_FALLBACK, CONFIDENCE_LOW};
}

std::vector<Json> collect_landings(const ReplayDocument& replay, const std::string& match_id) {
  const ReplaySchema schema = validate_schema(replay.tree());
  const std::string map_id = map_id_text(replay.tree());
  const Json& players = replay.tree().at("p");
  std::vector<Json> rows;
  rows.reserve(players.size());
  for (std::size_t index = 0; index < players.size(); ++index) {
    const Json& player = players[index];
    // Stays null until the player's info has been read, so that label can name the player in an
    // error raised before that.
    const Json* info = nullptr;
    // A nameless player is "player_<index>" when the estimation fails but the
    // bare index when the landing lies off the map.
    const auto label = [&](const std::string& nameless) {
      return info && info->contains("n") ? value_text(info->at("n")) : nameless;
    };
    std::int64_t exit_time = 0;
    LandingEstimate landing{};
    try {
      if (player.is_object()) info = &optional_object(player, "i", "플레이어 정보(i)");
      exit_time = first_aircraft_leave(player);
      landing = estimate_landing(player_positions(replay, index, schema.scale), exit_time);
    } catch (const ReplayFormatError& e) {
      throw ReplayFormatError(label("player_" + std::to_string(index)) + ": " + e.what());
    }
    const double x = round_half_even(landing.position.x_cm);
    const double y = round_half_even(landing.position.y_cm);
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    // The edges belong to the map, and rounding comes first: -0.4 becomes zero and passes.
    if (!(x >= 0 && x <= static_cast<double>(schema.width) && y >= 0 &&
          y <= static_cast<double>(schema.height))) {
      throw ReplayFormatError(label(std::to_string(index)) + ": 지도 밖 착지 좌표 (" +
                              whole_number_text(x) + ", " + whole_number_text(y) + ")");
    }
    // Dereferences info unchecked, so it may be used only after the try block has set it. A
    // missing field becomes an empty text.
    const auto info_value = [&](const char* key) { return info->value(key, Json("")); };
    Json row = Json::object();
    row["match_id"] = match_id;
    row["map_id"] = map_id;
    row["player_index"] = index;
    row["player_name"] = info_value("n");
    row["clan_tag"] = info_value("c");
    row["team_id"] = info_value("t");
    row["aircraft_exit_time_s"] = exit_time;
    row["landing_time_s"] = landing.position.time;
    row["x"] = whole_centimetres(x);
    row["y"] = whole_centimetres(y);
    row["method"] = landing.method;
    row["confidence"] = landing.confidence;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace collect_landings
