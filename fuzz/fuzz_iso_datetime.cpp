// The ISO-8601 reading of a rank item's start time.
#include <cstdint>
#include <string>
#include <string_view>

#include "collector_metadata/start_time.h"
#include "common/errors.h"
#include "iso_datetime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)collector_metadata::parse_iso_datetime(text);
  (void)collector_metadata::parse_iso_datetime(collector_metadata::normalise_start_time(text));
  try {
    (void)collector_metadata::check_start_time(common::Json(std::string(text)));
  } catch (const common::ValidationError&) {
  }
  return 0;
}
