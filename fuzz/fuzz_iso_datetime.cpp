// The ISO-8601 reading of a rank item's start time. A start time is always
// the text of a JSON string, so valid UTF-8: other bytes are not its input.
#include <cstdint>
#include <string>
#include <string_view>

#include "collector_metadata/start_time.h"
#include "common/errors.h"
#include "common/utf8.h"
#include "iso_datetime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!common::is_valid_utf8(text)) return 0;
  (void)collector_metadata::parse_iso_datetime(text);
  (void)collector_metadata::parse_iso_datetime(collector_metadata::normalise_start_time(text));
  try {
    (void)collector_metadata::check_start_time(common::Json(std::string(text)));
  } catch (const common::ValidationError&) {
  }
  return 0;
}
