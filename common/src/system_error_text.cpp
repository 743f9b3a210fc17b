/*
 * Sends codes of the system category to system_error_text; other categories supply their own
 * message.
 */
#include "common/system_error_text.h"

namespace common {

std::string error_text(const std::error_code& error) {
  if (error.category() == std::system_category()) return system_error_text(error.value());
  return error.message();
}

}  // namespace common
