/*
 * Fulfils the console interface with empty bodies, so callers need no platform check.
 */
#include "platform/console.h"

namespace platform {

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

void treat_console_end_as_interrupt() {}

}  // namespace platform
