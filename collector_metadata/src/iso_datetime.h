#pragma once
// The ISO-8601 date-time forms that start times may take once normalised:
// YYYY-MM-DD, optionally one separator character and HH[:MM[:SS[.fff|.ffffff]]],
// optionally after the time an offset +HH:MM[:SS[.ffffff]] below 24 hours.
#include <string>
#include <string_view>

namespace collector_metadata {

// The copy used only for parsing: a trailing ".digits Z" gets a six-digit
// fraction and "+00:00", then every other capital Z becomes "+00:00".
std::string normalise_start_time(std::string_view trimmed);

enum class IsoParse { invalid, without_offset, with_offset };

// `text` is valid UTF-8 (the text of a JSON string).
IsoParse parse_iso_datetime(std::string_view text);

}  // namespace collector_metadata
