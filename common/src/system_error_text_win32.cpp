/*
 * Turns a Windows error code into UTF-8 text, trying the system's message table, then a module's
 * table for one range of codes, and last the bare number, so that the result is never empty.
 */
#include <windows.h>

#include <string>

#include "common/system_error_text.h"
#include "common/wide_text_win32.h"
#include "system_message_win32.h"

namespace common {

std::string formatted_message(DWORD flags, const void* source, DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, source,
                     code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // On failure the pointer stays null and the text empty; otherwise the system allocated the
  // buffer, which must be freed after this copy.
  std::wstring wide(text ? text : L"", text ? length : 0);
  LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
    wide.pop_back();
  }
  return narrow(wide);
}

std::string system_error_text(int code) {
  const DWORD value = static_cast<DWORD>(code);
  std::string text = formatted_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, value);
  // WinHTTP's own codes are described by its module, not by the system's table.
  if (text.empty() && value >= 12000 && value < 13000) {
    // Finds the module only if it is already loaded, and takes no reference to release.
    if (const HMODULE winhttp = GetModuleHandleW(L"winhttp.dll")) {
      text = formatted_message(FORMAT_MESSAGE_FROM_HMODULE, winhttp, value);
    }
  }
  if (text.empty()) return "Windows error " + std::to_string(value);
  return text;
}

}  // namespace common
