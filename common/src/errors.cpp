/*
 * Sanitizes a message as UTF-8 first, then truncates the result.
 */
#include "common/errors.h"

#include "common/utf8.h"

namespace common {

std::string shown_message(std::string_view what, std::size_t limit) {
  return truncate_code_points(sanitize_utf8(what), limit);
}

}  // namespace common
