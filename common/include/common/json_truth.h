#pragma once
#include "common/json.h"

namespace common {

// False for null, false, the number zero, an empty text, an empty array and an
// empty object; true for every other value.
bool is_truthy(const Json& value);

}  // namespace common
