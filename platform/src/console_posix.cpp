#include "platform/console.h"

namespace platform {

void use_utf8_console() {}

}  // namespace platform
