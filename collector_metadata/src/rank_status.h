#pragma once
// The status of one rank record, derived from its rank snapshot.
#include <string_view>

#include "common/json.h"

namespace collector_metadata {

// "unranked", "placement", "recorded", "not_applicable" or "unavailable", by
// the first rule that applies; a null snapshot gives "unavailable".
std::string_view rank_status(const common::Json& snapshot);

// A status that a later collection without rank data must not overwrite.
bool is_known_status(const common::Json& status);

}  // namespace collector_metadata
