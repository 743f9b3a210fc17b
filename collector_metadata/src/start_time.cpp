/*
 * Checks that a start time is ISO text with a time zone.
 */
#include "collector_metadata/start_time.h"

#include "collector_metadata/value_rules.h"
#include "common/errors.h"
#include "iso_datetime.h"
#include "messages.h"

namespace collector_metadata {

std::string check_start_time(const common::Json& value) {
  std::string trimmed = text(value, START_TIME_MAXIMUM);
  switch (parse_iso_datetime(normalise_start_time(trimmed))) {
    case IsoParse::invalid:
      throw common::ValidationError(std::string(messages::BAD_START_TIME) + "'" + trimmed + "'");
    case IsoParse::without_offset:
      throw common::ValidationError(std::string(messages::NO_TIME_ZONE));
    case IsoParse::with_offset:
      break;
  }
  // Normalising serves the parse alone: the caller gets its own text back, trimmed but otherwise
  // unchanged, so "2024-05-01T12:34:56.7Z" stays as it is.
  return trimmed;
}

}  // namespace collector_metadata
