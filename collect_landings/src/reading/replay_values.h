#pragma once
// Reading the loosely typed values of a replay document: optional members,
// whole seconds, coordinates, whole-centimetre rounding, and the text form of
// names, team ids and map ids.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace collect_landings {

// The member `key` of `object`, or an empty object (or array) of the same
// kind when it is missing or null. Any other kind fails with a
// ReplayFormatError naming `what`.
const common::Json& optional_object(const common::Json& object, const char* key,
                                    std::string_view what);
const common::Json& optional_array(const common::Json& object, const char* key,
                                   std::string_view what);

// A JSON number truncated toward zero; empty for anything else and for
// magnitudes beyond 2^53, so that sums and differences of times cannot overflow.
std::optional<std::int64_t> truncated_whole(const common::Json& value);
std::optional<std::int64_t> truncated_whole(double value);

// truncated_whole of a time; fails with a ReplayFormatError naming `what`.
std::int64_t whole_seconds(const common::Json& value, std::string_view what);

// A JSON number as a double (big integers included).
double number_value(const common::Json& value, std::string_view what);

// The nearest whole number, halves to even; never -0.0.
double round_half_even(double value);

// A value of round_half_even as an integer; fails when it does not fit.
std::int64_t whole_centimetres(double rounded);

// Text of a value copied from the replay into a row or a message: a string
// unchanged, a number in decimal, null as "", anything else as compact JSON.
std::string value_text(const common::Json& value);

// The map id `m` of the replay's `t` as text; "unknown" when missing.
std::string map_id_text(const common::Json& replay);

}  // namespace collect_landings
