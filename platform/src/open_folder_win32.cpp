#include <windows.h>
// objbase.h and shellapi.h need the declarations of windows.h first.
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "common/errors.h"
#include "platform/open_folder.h"

namespace platform {

void open_folder(const std::filesystem::path& folder) {
  // The shell may hand the request to extensions that need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // No verb: the default action of the folder, as a double click in the file
  // manager. Values above 32 mean the shell took the request.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) CoUninitialize();
  if (result <= 32) {
    throw common::IoError("파일 관리자를 열지 못했습니다 (오류 " + std::to_string(result) + ").");
  }
}

}  // namespace platform
