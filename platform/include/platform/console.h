#pragma once
// The console of a command-line program. Windows consoles start in the OEM
// code page: they are told to show the UTF-8 text that the programs write
// (Korean messages) for the program's run, and given back the user's code
// page at its end. Other systems' terminals already read UTF-8.
namespace platform {

// Switches the console to UTF-8 while it lives.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;
};

// The console's other requests to end the program (Ctrl+Break, closing its
// window, logging off, shutting down) arrive from now on as the interrupt of
// Ctrl+C (SIGINT), so that a program that stops cleanly on Ctrl+C stops the
// same way on them, within the few seconds that Windows grants. Other
// systems send signals of their own.
void treat_console_end_as_interrupt();

}  // namespace platform
