#pragma once
// Conversions of replay document values to numbers, with the rules of a
// lenient reader: booleans count as 1 and 0, numeric strings may carry white
// space around them, and fractions are cut toward zero for integers.
#include <cstdint>

#include "common/json.h"

namespace collect_landings {

// Fails with ValidationError for a string that is not a decimal floating-point
// literal, and ReplayValueError for null, arrays, objects and whole numbers
// beyond the range of a double. A string literal beyond that range gives NaN
// (no usable value).
double to_double(const common::Json& value);

// Fails with ValidationError for a string that is not a decimal integer
// literal, and ReplayValueError for null, arrays, objects and numbers outside
// the 64-bit range.
std::int64_t to_int64(const common::Json& value);

}  // namespace collect_landings
