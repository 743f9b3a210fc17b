/*
 * Keeps the old USERPROFILE as wide text in previous_ and writes it back on destruction.
 */
#include <windows.h>

#include "home_override.h"

namespace test_support {

HomeFolderOverride::HomeFolderOverride(const std::filesystem::path& folder) {
  const DWORD size = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (size > 0) {
    std::wstring value(size, L'\0');
    // The first call counts the terminating null, the second does not: for C:\a they return 5 and
    // 4, so the resize drops the null.
    value.resize(GetEnvironmentVariableW(L"USERPROFILE", value.data(), size));
    previous_ = value;
  }
  SetEnvironmentVariableW(L"USERPROFILE", folder.c_str());
}

HomeFolderOverride::~HomeFolderOverride() {
  // A null value deletes the variable.
  SetEnvironmentVariableW(L"USERPROFILE", previous_ ? previous_->c_str() : nullptr);
}

}  // namespace test_support
