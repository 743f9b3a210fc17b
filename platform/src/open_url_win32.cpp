#include <shellapi.h>
#include <windows.h>

#include "platform/open_url.h"
#include "wide_text_win32.h"

namespace platform {

void open_url(const std::string& url) {
  ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform
