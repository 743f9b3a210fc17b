#pragma once
// Rules for the single values that the companion extension or the user send:
// trimmed texts, rank objects and rank points. Every refusal is a
// common::ValidationError with a fixed Korean message. An absent value is
// passed as JSON null.
#include <cstddef>
#include <string>

#include "common/json.h"

namespace collector_metadata {

inline constexpr std::size_t DEFAULT_TEXT_MAXIMUM = 64;

// Absent, null, false, the number zero, "", [] and {} count as empty.
bool is_empty(const common::Json& value);

// The text trimmed of Unicode white space; refused when the value is not a
// text, trims to nothing, is longer than `maximum` code points, or holds a
// control character anywhere before trimming.
std::string text(const common::Json& value, std::size_t maximum = DEFAULT_TEXT_MAXIMUM);

// A rank object {"tier", "subTier"} or null.
common::Json rank(const common::Json& value);

// A whole number from 0 to 1,000,000, or null.
common::Json points(const common::Json& value);

// The member `key` of an object, or null when it is absent.
const common::Json& member(const common::Json& object, const std::string& key);

}  // namespace collector_metadata
