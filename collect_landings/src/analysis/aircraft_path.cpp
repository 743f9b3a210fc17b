/*
 * Estimates the aircraft's straight line over the map from where the players were before leaving
 * it. Positions are pooled by second, the medians of a second form one x and one y sample, and two
 * least-squares fits give x and y as linear functions of time. Solving the fits for the map edges
 * gives the times the line enters and leaves the map, and evenly spaced points between them become
 * the rows. The schema is validated first because its scale and size feed the later steps; too few
 * samples or crossings throw a ReplayFormatError.
 */
#include "collect_landings/aircraft_path.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "analysis/number_text.h"
#include "collect_landings/player_samples.h"
#include "collect_landings/replay_schema.h"
#include "reading/replay_values.h"

namespace collect_landings {
namespace {

using common::Json;

// A point of the fitted line at a given time, used both for edge crossings and for the route
// points between them.
struct Crossing {
  double time;
  double x;
  double y;
};

// Sorts the caller's vector in place and must not get an empty one. {5, 1, 3} gives 3; {1, 3, 5,
// 9} gives (3 + 5) / 2 = 4.
double median(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

// Every player's positions up to the first one after that player's exit,
// gathered per second; a later position with an earlier time no longer counts.
std::map<std::int64_t, std::vector<PlayerPosition>> pre_exit_positions(const ReplayDocument& replay,
                                                                       double scale) {
  std::map<std::int64_t, std::vector<PlayerPosition>> by_second;
  const Json& players = replay.tree().at("p");
  for (std::size_t index = 0; index < players.size(); ++index) {
    const std::int64_t exit_time = first_aircraft_leave(players[index]);
    for (const PlayerPosition& position : player_positions(replay, index, scale)) {
      // A position exactly at the exit time still counts.
      if (position.time > exit_time) break;
      by_second[position.time].push_back(position);
    }
  }
  return by_second;
}

// The time rounded to 3 decimals, decided on the exact value of the double
// with ties to even.
double round_to_milliseconds(double time) {
  const std::string text = fixed_number_text(time, 3);
  double rounded = 0;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return rounded;
}

}  // namespace

// Least squares: the slope is the covariance of time and value over the variance of time, and the
// line passes through both means. For (0, 10), (1, 20), (2, 30) the means are 1 and 20, the sums
// 20 and 2, so the slope is 10 and the intercept 20 - 10 * 1 = 10.
LinearFit linear_fit(const std::vector<std::pair<double, double>>& samples) {
  if (samples.size() < 2) throw ReplayFormatError("비행기 동선 회귀에 필요한 표본이 부족합니다.");
  double time_sum = 0.0;
  double value_sum = 0.0;
  for (const auto& [time, value] : samples) {
    time_sum += time;
    value_sum += value;
  }
  const double count = static_cast<double>(samples.size());
  const double mean_time = time_sum / count;
  const double mean_value = value_sum / count;
  double denominator = 0.0;
  double numerator = 0.0;
  for (const auto& [time, value] : samples) {
    denominator += (time - mean_time) * (time - mean_time);
    numerator += (time - mean_time) * (value - mean_value);
  }
  // Equal times leave the slope undefined, and the division below would give infinity or NaN. The
  // samples built in collect_aircraft_path have distinct seconds, being map keys.
  if (denominator == 0.0) throw ReplayFormatError("비행기 동선 시간 표본이 모두 같습니다.");
  const double slope = numerator / denominator;
  return {mean_value - slope * mean_time, slope};
}

std::vector<Json> collect_aircraft_path(const ReplayDocument& replay, const std::string& match_id) {
  const ReplaySchema schema = validate_schema(replay.tree());
  const std::string map_id = map_id_text(replay.tree());
  const double width = static_cast<double>(schema.width);
  const double height = static_cast<double>(schema.height);

  std::vector<std::pair<double, double>> x_samples;
  std::vector<std::pair<double, double>> y_samples;
  // One sample per second, however many players were aboard, so a crowded second weighs no more
  // than a sparse one. The median keeps a few stray positions from pulling the line.
  for (auto& [second, positions] : pre_exit_positions(replay, schema.scale)) {
    std::vector<double> xs;
    std::vector<double> ys;
    for (const PlayerPosition& position : positions) {
      xs.push_back(position.x_cm);
      ys.push_back(position.y_cm);
    }
    x_samples.emplace_back(static_cast<double>(second), median(xs));
    y_samples.emplace_back(static_cast<double>(second), median(ys));
  }
  if (x_samples.size() < 3) throw ReplayFormatError("공유 수송기 좌표가 부족합니다.");
  const LinearFit x_line = linear_fit(x_samples);
  const LinearFit y_line = linear_fit(y_samples);
  const auto at = [&](double time) {
    return Crossing{time, x_line.intercept + x_line.slope * time,
                    y_line.intercept + y_line.slope * time};
  };

  std::vector<double> candidates;
  // A fit with zero slope never reaches its two edges and would divide by zero. With x = -500 +
  // 100t, a width of 1000 and y fixed at 400, the x edges alone give t = 5 and t = 15.
  if (x_line.slope != 0.0) {
    candidates.push_back((0.0 - x_line.intercept) / x_line.slope);
    candidates.push_back((width - x_line.intercept) / x_line.slope);
  }
  if (y_line.slope != 0.0) {
    candidates.push_back((0.0 - y_line.intercept) / y_line.slope);
    candidates.push_back((height - y_line.intercept) / y_line.slope);
  }
  // One centimetre of tolerance beyond every edge absorbs the rounding of the
  // crossing itself.
  std::vector<Crossing> crossings;
  // The candidates lie on the edges extended without end; this keeps those on the map's own
  // border. A line through a corner yields the same crossing twice, which does no harm as just the
  // earliest and latest times are used.
  for (const double time : candidates) {
    const Crossing c = at(time);
    if (c.x >= -1.0 && c.x <= width + 1.0 && c.y >= -1.0 && c.y <= height + 1.0) {
      crossings.push_back(c);
    }
  }
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& a, const Crossing& b) { return a.time < b.time; });
  if (crossings.size() < 2) {
    throw ReplayFormatError("비행기 직선과 지도 경계의 교차점을 찾지 못했습니다.");
  }

  const double start = crossings.front().time;
  const double end = crossings.back().time;
  std::vector<Json> rows;
  rows.reserve(AIRCRAFT_PATH_LAST_ROUTE_INDEX + 1);
  for (int route_index = 0; route_index <= AIRCRAFT_PATH_LAST_ROUTE_INDEX; ++route_index) {
    // The index is a percentage of the time between the crossings: from t = 5 to t = 15, index 50
    // is t = 10.
    const double ratio = route_index / 100.0;
    const Crossing point = at(start + (end - start) * ratio);
    Json row = Json::object();
    row["match_id"] = match_id;
    row["map_id"] = map_id;
    row["route_index"] = route_index;
    row["time_s_estimate"] = round_to_milliseconds(point.time);
    row["x"] = whole_centimetres(round_half_even(point.x));
    row["y"] = whole_centimetres(round_half_even(point.y));
    row["source"] = AIRCRAFT_PATH_SOURCE;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace collect_landings
