#pragma once
// The two exports written for a match with rank records.
#include <string>
#include <string_view>

#include "common/json.h"

namespace replay_collector {

// {"collectorSchema": 1, "matchId": ..., "collectors": records}.
common::Json metadata_export(const std::string& match_id, const common::Json& records);

// The replay response's top-level object (BOM skipped) with every member in
// order and unchanged, then "collectorSchema": 1 and "collectorMetadata": the
// records without "profile_hash"; members of those two names already in the
// response are replaced in place.
common::Json upload_export(std::string_view body, const common::Json& records);

}  // namespace replay_collector
