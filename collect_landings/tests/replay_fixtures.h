#pragma once
// Small replay documents for the analysis tests.
#include <string>
#include <vector>

#include "common/json.h"

namespace collect_landings::testing {

struct Sample {
  double t;
  double x;
  double y;
};

// A player object with positions, vehicle events (time, kind) and an info
// object (omitted when null).
common::Json make_player(const std::vector<Sample>& positions,
                         const std::vector<std::pair<double, int>>& events,
                         const common::Json& info = nullptr);

// A player that jumps at `exit_time` and has the given positions.
common::Json jumping_player(double exit_time, const std::vector<Sample>& positions,
                            const common::Json& info = nullptr);

// A v2 replay document; "t" gets "m" unless map_id is null.
common::Json make_replay(const std::vector<common::Json>& players, double scale = 1.0,
                         long width = 1000, long height = 1000,
                         const common::Json& map_id = "Erangel_Main");

// gzip (one member) of bytes, for building replay responses.
std::string gzip_bytes(const std::string& bytes);

// A replay response carrying the document: {"replayData": Base64(gzip(JSON))}.
std::string response_for(const common::Json& replay);

}  // namespace collect_landings::testing
