#pragma once
// The aircraft's flight line. Positions that players have up to their own
// exit are samples of one shared aircraft flying straight: per whole second
// the median of them, x and y each fitted over time by least squares, and the
// part of the line between its first and last crossing of the map edges
// sampled at 101 evenly spaced times.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collect_landings/replay_document.h"
#include "common/json.h"

namespace collect_landings {

inline constexpr std::string_view AIRCRAFT_PATH_SOURCE = "shared_pre_leave_positions_linear_fit";
inline constexpr int AIRCRAFT_PATH_LAST_ROUTE_INDEX = 100;

struct LinearFit {
  double intercept;
  double slope;  // value = intercept + slope * time
};

// Least squares over (time, value) samples, summed in sample order.
LinearFit linear_fit(const std::vector<std::pair<double, double>>& samples);

// 101 rows, route_index 0 to 100: objects with the keys match_id, map_id,
// route_index, time_s_estimate, x, y, source.
std::vector<common::Json> collect_aircraft_path(const ReplayDocument& replay,
                                                const std::string& match_id = "unknown");

}  // namespace collect_landings
