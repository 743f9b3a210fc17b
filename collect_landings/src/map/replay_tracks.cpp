/*
 * Turns a replay into one JSON document with a compact movement track, landing point and
 * confidence per player, plus the aircraft's line. The map size fixes a single length unit, and
 * tracks, landings and aircraft points are all rounded to it, so they can be drawn together. Each
 * player's columns become integer samples, which are sorted and thinned and then packed as
 * differences in base64. The shorter overload first works out the landings and aircraft path
 * itself and hands them to the longer one.
 */
#include "collect_landings/replay_tracks.h"

#include <algorithm>
#include <cmath>

#include "collect_landings/aircraft_path.h"
#include "collect_landings/landing_estimation.h"
#include "collect_landings/replay_schema.h"
#include "common/base64.h"
#include "reading/replay_values.h"

namespace collect_landings {
namespace {

using common::Json;

// The longer map side spans at most this many units, which keeps the coordinates and their
// differences short.
constexpr std::int64_t MAX_UNIT_STEPS = 10000;
// The kept samples are checked against at most this many left out between
// them: a long straight run costs a few more samples, never quadratic time.
constexpr std::size_t MAX_SPAN = 64;
// Values far beyond any map or match are held here, so that the differences
// stay exact integers for the page's numbers (below 2^53).
constexpr double TRACK_LIMIT = 1099511627776.0;  // 2^40

// Clamping comes before rounding because llround has no defined result for a value that does not
// fit its return type. Halves round away from zero.
std::int64_t bounded(double value) {
  return std::llround(std::clamp(value, -TRACK_LIMIT, TRACK_LIMIT));
}

std::int64_t milliseconds(double seconds) { return bounded(seconds * 1000); }

// Whether the line from `from` to `to` passes
// every sample between them within one unit.
bool passes_within(const std::vector<TrackSample>& samples, std::size_t from, std::size_t to) {
  const TrackSample& a = samples[from];
  const TrackSample& b = samples[to];
  // Samples must have strictly increasing times, as simplified_track ensures before calling; equal
  // times would make this divisor zero.
  const double span = static_cast<double>(b.ms - a.ms);
  for (std::size_t i = from + 1; i < to; ++i) {
    // The line is judged at the sample's own time, not at its nearest point, so pauses survive.
    // With x 0, 0, 100 at 0, 1000 and 2000 ms, the line gives 50 at 1000 ms, which is 50 units
    // off, and the middle sample must stay.
    const double f = static_cast<double>(samples[i].ms - a.ms) / span;
    const double x = static_cast<double>(a.x) + f * static_cast<double>(b.x - a.x);
    const double y = static_cast<double>(a.y) + f * static_cast<double>(b.y - a.y);
    if (std::abs(x - static_cast<double>(samples[i].x)) > 1.0 ||
        std::abs(y - static_cast<double>(samples[i].y)) > 1.0)
      return false;
  }
  return true;
}

void put_varint(std::string& out, std::int64_t value) {
  // Zigzag puts the sign in the lowest bit so that small negative differences stay short too: 0,
  // -1, 1, -2 become 0, 1, 2, 3. Seven bits go out per byte, lowest first, with the high bit set
  // while more follow: 300 becomes 600 and is written as d8 04.
  auto zigzag = (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
  while (zigzag >= 0x80) {
    out.push_back(static_cast<char>((zigzag & 0x7f) | 0x80));
    zigzag >>= 7;
  }
  out.push_back(static_cast<char>(zigzag));
}

Json timed_place(std::int64_t time, std::int64_t x, std::int64_t y) {
  return Json::array({time, x, y});
}

struct Scaling {
  double scale_cm;
  double unit_cm;

  // Takes centimetres. Raw replay coordinates must be multiplied by scale_cm first, while landing
  // and aircraft rows are passed as they are.
  std::int64_t units(double centimetres) const { return bounded(centimetres / unit_cm); }
};

std::vector<TrackSample> samples_of(const ReplayDocument& replay, std::size_t index,
                                    const Scaling& scaling) {
  // Stands in for an absent column, so that a player lacking t, x or y gets an empty track.
  // Columns of unequal length are cut to the shortest.
  static const NumberColumn NONE;
  const PositionColumns& columns = replay.positions(index);
  const NumberColumn& t = columns.t ? *columns.t : NONE;
  const NumberColumn& x = columns.x ? *columns.x : NONE;
  const NumberColumn& y = columns.y ? *columns.y : NONE;
  const std::size_t size = std::min({t.values.size(), x.values.size(), y.values.size()});
  std::vector<TrackSample> samples;
  samples.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    samples.push_back({milliseconds(t.values[i]), scaling.units(x.values[i] * scaling.scale_cm),
                       scaling.units(y.values[i] * scaling.scale_cm)});
  }
  return samples;
}

Json aircraft_line(const std::vector<Json>& rows, const Scaling& scaling) {
  Json line = Json::array();
  // A line needs two ends; with fewer rows the array stays empty. Otherwise the first and last
  // rows are used and those between are left out.
  if (rows.size() < 2) return line;
  for (const Json* row : {&rows.front(), &rows.back()}) {
    line.push_back(timed_place(milliseconds(row->at("time_s_estimate").get<double>()),
                               scaling.units(row->at("x").get<double>()),
                               scaling.units(row->at("y").get<double>())));
  }
  return line;
}

}  // namespace

// The smallest power of ten that fits the longer side into MAX_UNIT_STEPS: a side of 816000 cm
// passes 1 and 10 and stops at 100, giving 8160 steps.
std::int64_t track_unit_cm(std::int64_t width_cm, std::int64_t height_cm) {
  std::int64_t unit = 1;
  while (std::max(width_cm, height_cm) > MAX_UNIT_STEPS * unit) unit *= 10;
  return unit;
}

std::vector<TrackSample> simplified_track(std::vector<TrackSample> samples) {
  // The sort has to be stable: samples of the same millisecond keep their given order, on which
  // the choice of the last one below relies.
  std::stable_sort(samples.begin(), samples.end(),
                   [](const TrackSample& a, const TrackSample& b) { return a.ms < b.ms; });
  // One sample per millisecond: the last given, where the player was at its end.
  std::vector<TrackSample> timed;
  for (const TrackSample& sample : samples) {
    if (!timed.empty() && timed.back().ms == sample.ms) timed.pop_back();
    timed.push_back(sample);
  }
  if (timed.size() <= 2) return timed;
  std::vector<TrackSample> kept = {timed.front()};
  std::size_t anchor = 0;
  // Greedy thinning: the line from the last kept sample is stretched until it misses a sample or
  // grows too long, then the sample before is kept, whose line had already passed. Neighbours have
  // nothing between them, so the check starts two apart. A straight run of 200 samples keeps 0,
  // 64, 128, 192 and 199.
  for (std::size_t end = 2; end < timed.size(); ++end) {
    if (end - anchor > MAX_SPAN || !passes_within(timed, anchor, end)) {
      anchor = end - 1;
      kept.push_back(timed[anchor]);
    }
  }
  // The loop keeps nothing later than the last sample but one, so this never adds a duplicate.
  kept.push_back(timed.back());
  return kept;
}

std::string encoded_track(const std::vector<TrackSample>& samples) {
  std::string bytes;
  // The first sample is written as its difference from zero, hence in full; a reader restores the
  // others by adding up in the order ms, x, y.
  TrackSample before{0, 0, 0};
  for (const TrackSample& sample : samples) {
    put_varint(bytes, sample.ms - before.ms);
    put_varint(bytes, sample.x - before.x);
    put_varint(bytes, sample.y - before.y);
    before = sample;
  }
  return common::base64_encode(bytes);
}

Json replay_tracks(const ReplayDocument& replay, const std::string& match_id,
                   const std::vector<Json>& landing_rows, const std::vector<Json>& aircraft_rows) {
  const ReplaySchema schema = validate_schema(replay.tree());
  const std::int64_t unit = track_unit_cm(schema.width, schema.height);
  const Scaling scaling{schema.scale, static_cast<double>(unit)};
  Json players = Json::array();
  for (const Json& row : landing_rows) {
    // Picks the position columns in the replay, so the landing rows may come in any order.
    const auto index = row.at("player_index").get<std::size_t>();
    const std::vector<TrackSample> track = simplified_track(samples_of(replay, index, scaling));
    players.push_back({
        {"name", value_text(row.at("player_name"))},
        {"clan", value_text(row.at("clan_tag"))},
        {"team", value_text(row.at("team_id"))},
        {"samples", track.size()},
        {"track", encoded_track(track)},
        {"landing", timed_place(milliseconds(row.at("landing_time_s").get<double>()),
                                scaling.units(row.at("x").get<double>()),
                                scaling.units(row.at("y").get<double>()))},
        {"confidence", row.at("confidence")},
    });
  }
  return {{"match_id", match_id},
          {"map_id", map_id_text(replay.tree())},
          {"width_cm", schema.width},
          {"height_cm", schema.height},
          {"unit_cm", unit},
          {"aircraft", aircraft_line(aircraft_rows, scaling)},
          {"players", std::move(players)}};
}

Json replay_tracks(const ReplayDocument& replay, const std::string& match_id) {
  try {
    const std::vector<Json> landings = collect_landings(replay, match_id);
    return replay_tracks(replay, match_id, landings, collect_aircraft_path(replay, match_id));
  } catch (const common::ValidationError& e) {
    throw ReplayFormatError(std::string(REPLAY_TRACKS_FAILURE) + e.what());
  }
}

}  // namespace collect_landings
