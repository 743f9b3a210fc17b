#include <windows.h>

#include <csignal>

#include "console_events_win32.h"
#include "platform/console.h"

namespace platform {
namespace {

// The output code page that the console had before; 0 while none was taken.
UINT previous_output_code_page = 0;

BOOL WINAPI end_as_interrupt(DWORD event) {
  if (!deliver_as_interrupt(event)) return FALSE;
  if (event == CTRL_BREAK_EVENT) return TRUE;
  // After a closed window, a logoff or a shutdown, Windows ends the process
  // as soon as this returns: wait instead, within the seconds it grants, for
  // the program to finish what it writes and end by itself.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

bool deliver_as_interrupt(DWORD event) {
  switch (event) {
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      std::raise(SIGINT);
      return true;
    default:
      return false;
  }
}

// Without a console (output to a file or a pipe) both calls fail harmlessly
// and the UTF-8 bytes go out as they are.
Utf8Console::Utf8Console() {
  const UINT previous = GetConsoleOutputCP();
  if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    previous_output_code_page = previous;
  }
}

Utf8Console::~Utf8Console() {
  if (previous_output_code_page != 0) SetConsoleOutputCP(previous_output_code_page);
  previous_output_code_page = 0;
}

void treat_console_end_as_interrupt() { SetConsoleCtrlHandler(end_as_interrupt, TRUE); }

}  // namespace platform
