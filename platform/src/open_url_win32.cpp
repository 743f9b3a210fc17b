#include <windows.h>
// shellapi.h needs the declarations of windows.h first.
#include <shellapi.h>

#include "common/wide_text_win32.h"
#include "platform/open_url.h"

namespace platform {

bool open_url(const std::string& url) {
  // Values above 32 mean the shell started the handler.
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", common::widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
