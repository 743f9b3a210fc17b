#pragma once
// The start time of a rank item: a trimmed text of at most 48 code points
// that names an ISO-8601 date-time with an offset.
#include <string>

#include "common/json.h"

namespace collector_metadata {

inline constexpr std::size_t START_TIME_MAXIMUM = 48;

// Returns the trimmed text as sent (never normalised). Refused with the text
// message, with a parse message, or with "경기 시각에 시간대가 없습니다." when
// the date-time has no offset.
std::string check_start_time(const common::Json& value);

}  // namespace collector_metadata
