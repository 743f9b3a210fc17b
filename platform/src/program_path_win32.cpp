#include <windows.h>

#include <string>

#include "common/errors.h"
#include "platform/program_path.h"

namespace platform {

std::filesystem::path executable_folder() {
  // GetModuleFileNameW truncates silently when the buffer is too small; the
  // result then fills the whole buffer, so grow it until it does not.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw common::IoError("실행 파일의 위치를 알 수 없습니다.");
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer).parent_path();
    }
    if (buffer.size() >= 32768) throw common::IoError("실행 파일의 위치를 알 수 없습니다.");
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
