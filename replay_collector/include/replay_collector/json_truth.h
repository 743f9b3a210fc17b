#pragma once
#include "common/json.h"

namespace replay_collector {

// False for null, false, the number zero, an empty text, an empty array and an
// empty object; true for every other value.
bool is_truthy(const common::Json& value);

}  // namespace replay_collector
