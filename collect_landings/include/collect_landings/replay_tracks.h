#pragma once
// The tracks of one match for the collector page's replay viewer, small
// enough to send whole: per player the name, clan, team, the landing and the
// positions over time, and the aircraft line. Positions are whole multiples
// of a unit of the map (`unit_cm`), times whole milliseconds (as precise as
// the replay's own). A player's samples go as one Base64 text of varints: per
// sample the differences from the one before (time, x, y), each
// zigzag-encoded, least significant seven bits first. Samples that the line
// between the kept ones passes within one unit are left out, so that the
// page, drawing straight between samples, still puts everyone where the
// replay does.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collect_landings/replay_document.h"
#include "common/json.h"

namespace collect_landings {

inline constexpr std::string_view REPLAY_TRACKS_FAILURE = "리플레이를 재생할 수 없습니다: ";

struct TrackSample {
  std::int64_t ms;  // time in milliseconds
  std::int64_t x;   // in units of the map
  std::int64_t y;

  friend bool operator==(const TrackSample&, const TrackSample&) = default;
};

// The unit of a map: the smallest power of ten centimetres that divides its
// longer side into at most 10,000 steps, so that a unit stays far below a
// pixel of any drawing of the whole map.
std::int64_t track_unit_cm(std::int64_t width_cm, std::int64_t height_cm);

// Samples in time order, one per millisecond (the last given), without those that
// the straight line between their kept neighbours passes within one unit.
std::vector<TrackSample> simplified_track(std::vector<TrackSample> samples);

// The Base64 text of `samples` as the header says.
std::string encoded_track(const std::vector<TrackSample>& samples);

// {"match_id", "map_id", "width_cm", "height_cm", "unit_cm",
//  "aircraft": [] or the line's first and last row as [ms, x, y],
//  "players": [{"name", "clan", "team" (as text), "samples", "track",
//               "landing": [ms, x, y], "confidence"}]} in player order,
// from rows already derived from `replay` (collect_landings' landing rows and
// collect_aircraft_path's rows).
common::Json replay_tracks(const ReplayDocument& replay, const std::string& match_id,
                           const std::vector<common::Json>& landing_rows,
                           const std::vector<common::Json>& aircraft_rows);

// Analyses `replay` and answers its tracks. A replay that cannot be analysed
// fails with a ReplayFormatError: REPLAY_TRACKS_FAILURE followed by the
// analysis's own message.
common::Json replay_tracks(const ReplayDocument& replay, const std::string& match_id);

}  // namespace collect_landings
