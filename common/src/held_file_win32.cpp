/*
 * Repeats a file operation while it fails with one of three Windows errors; the nine waits allow
 * ten attempts, and the last result is returned even if held.
 */
#include "held_file_win32.h"

namespace common::durable {

bool is_held_file_error(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
         code == ERROR_LOCK_VIOLATION;
}

DWORD retry_while_held(const std::function<DWORD()>& attempt,
                       const std::function<void(DWORD)>& wait) {
  DWORD result = attempt();
  for (const DWORD milliseconds : HELD_FILE_WAITS_MS) {
    if (!is_held_file_error(result)) break;
    wait(milliseconds);
    result = attempt();
  }
  return result;
}

}  // namespace common::durable
