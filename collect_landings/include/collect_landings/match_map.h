#pragma once
// A picture of one match as one self-contained SVG document (no scripts, no
// outside files): the map at its size with a kilometre grid, the aircraft
// line with its direction, and per player the jump, the drop path and the
// landing, coloured by team, with hover titles. Positions are the rows'
// centimetres drawn in metres, so every mark sits exactly where its row says.
#include <string>
#include <string_view>
#include <vector>

#include "collect_landings/replay_document.h"
#include "common/json.h"

namespace collect_landings {

inline constexpr std::string_view MATCH_MAP_FAILURE = "착지 지도를 그릴 수 없습니다: ";

// Draws `replay` from rows already derived from it: `landing_rows` as
// collect_landings gives them and `aircraft_rows` as collect_aircraft_path
// does; the drop paths come from collect_movement_paths. Fails as that does.
std::string match_map_svg(const ReplayDocument& replay, const std::string& match_id,
                          const std::vector<common::Json>& landing_rows,
                          const std::vector<common::Json>& aircraft_rows);

// Analyses a decoded replay document and draws it. A replay that cannot be
// analysed fails with a ReplayFormatError: MATCH_MAP_FAILURE followed by the
// analysis's own message.
std::string match_map_svg(const ReplayDocument& replay, const std::string& match_id);

}  // namespace collect_landings
