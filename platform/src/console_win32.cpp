#include <windows.h>

#include "platform/console.h"

namespace platform {

// Fails harmlessly when the program has no console (output redirected to a
// file or a pipe gets the UTF-8 bytes as they are).
void use_utf8_console() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace platform
