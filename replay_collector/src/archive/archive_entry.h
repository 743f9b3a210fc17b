#pragma once
// The archive entry of one match and the display names of Bridge's maps.
#include <map>
#include <string>

#include "common/json.h"

namespace replay_collector {

// Display names of Bridge's map ids (exact comparison).
extern const std::map<std::string, std::string, std::less<>> MAP_NAMES;

// The display name of a map id; an id that is not in MAP_NAMES (or is not a
// text at all) is repeated unchanged.
common::Json map_name(const common::Json& map_id);

// The seven members of a new entry, in order: "match_id", "file", "map_id"
// and "players" from the validation result, "map_name", "saved_at", "sha256".
common::Json new_entry(const std::string& match_id, const std::string& file,
                       const common::Json& validation, const std::string& saved_at,
                       const std::string& sha256);

// A copy of entry with "collectors" (the match's rank records),
// "metadata_file" and "upload_file" set; present members keep their place.
// The export names derive from the entry's "file".
common::Json with_collectors(common::Json entry, const common::Json& records);

}  // namespace replay_collector
