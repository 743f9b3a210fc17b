#include "common/system_error_text.h"

namespace common {

// strerror's text: UTF-8 wherever the locale's is.
std::string system_error_text(int code) { return std::system_category().message(code); }

}  // namespace common
