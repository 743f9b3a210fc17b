#pragma once
// One rank item of a hand-over turned into a rank snapshot.
#include "common/json.h"

namespace collector_metadata {

// Checks every field of `item` after its match ID (already checked) and
// returns the snapshot with all its keys.
common::Json rank_snapshot(const common::Json& item);

}  // namespace collector_metadata
