#pragma once
// The console of a command-line program shows the UTF-8 text that the
// programs write (Korean messages). Windows consoles start in the OEM code
// page and need to be told; other systems' terminals already read UTF-8.
namespace platform {

void use_utf8_console();

}  // namespace platform
