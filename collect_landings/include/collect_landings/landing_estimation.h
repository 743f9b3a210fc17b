#pragma once
// Landing estimation. The replay carries no heights, so a touchdown is
// inferred from horizontal speed: a player seen at flight speed after the
// aircraft exit who then moves at ground speed over a short window of
// segments has landed at the start of that window. Without such a window the
// position nearest to 45 s after the exit stands in, with low confidence.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collect_landings/player_samples.h"
#include "collect_landings/replay_document.h"
#include "common/json.h"

namespace collect_landings {

inline constexpr double FLIGHT_SPEED_MPS = 15.0;
inline constexpr double GROUND_MEDIAN_SPEED_MPS = 8.0;
inline constexpr double GROUND_MAX_SPEED_MPS = 13.0;
inline constexpr std::int64_t MIN_SECONDS_AFTER_EXIT = 12;
inline constexpr std::size_t GROUND_WINDOW_SEGMENTS = 4;
inline constexpr std::int64_t GROUND_WINDOW_SECONDS = 20;

inline constexpr std::string_view METHOD_SUSTAINED_GROUND_SPEED = "sustained_ground_speed";
inline constexpr std::string_view METHOD_TIME_FALLBACK = "time_fallback_exit_plus_45s";
inline constexpr std::string_view CONFIDENCE_HIGH = "high";
inline constexpr std::string_view CONFIDENCE_LOW = "low";

struct LandingEstimate {
  PlayerPosition position;  // one of the positions given
  std::string_view method;
  std::string_view confidence;
};

// `positions` must not be empty.
LandingEstimate estimate_landing(const std::vector<PlayerPosition>& positions,
                                 std::int64_t exit_time);

// One landing row per player, in player order: an object with the keys
// match_id, map_id, player_index, player_name, clan_tag, team_id,
// aircraft_exit_time_s, landing_time_s, x, y, method, confidence. The first
// player that fails fails the whole replay.
std::vector<common::Json> collect_landings(const ReplayDocument& replay,
                                           const std::string& match_id);

}  // namespace collect_landings
