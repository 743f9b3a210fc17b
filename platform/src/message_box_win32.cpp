#include <windows.h>

#include "common/wide_text_win32.h"
#include "platform/message_box.h"

namespace platform {

void show_warning(std::string_view caption, std::string_view text) {
  // 48: MB_OK | MB_ICONWARNING (the exclamation mark), no owner window.
  MessageBoxW(nullptr, common::widen(text).c_str(), common::widen(caption).c_str(),
              MB_OK | MB_ICONWARNING);
}

}  // namespace platform
