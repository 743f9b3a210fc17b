#pragma once
// One rank record and its key.
#include <string>

#include "common/json.h"

namespace collector_metadata {

// SHA-256 of provider "|" (profile hash, or the case-folded nickname when the
// hash is null or empty) "|" match ID: one Bridge account keeps one record per
// match whatever nickname it shows later.
std::string record_key(const common::Json& identity, const std::string& match_id);

// The record for `match_id` built from the identity and the match's rank
// snapshot (null when the collection had none).
common::Json build_record(const common::Json& identity, const std::string& match_id,
                          const common::Json& snapshot, const common::Json& collected_at,
                          const std::string& now);

}  // namespace collector_metadata
