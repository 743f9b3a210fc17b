#pragma once
// The console's control events that end the program.
#include <windows.h>

namespace platform {

// Raises SIGINT for Ctrl+Break, a closed window, a logoff or a shutdown and
// returns true; false for the others (Ctrl+C: the C runtime raises SIGINT
// itself).
bool deliver_as_interrupt(DWORD event);

}  // namespace platform
