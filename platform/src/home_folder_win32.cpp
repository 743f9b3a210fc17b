#include <windows.h>
// shlobj.h needs the declarations of windows.h first.
#include <shlobj.h>

#include <string>

#include "platform/home_folder.h"

namespace platform {
namespace {

std::optional<std::filesystem::path> profile_variable() {
  const DWORD size = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (size <= 1) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> profile_folder() {
  PWSTR profile = nullptr;
  std::optional<std::filesystem::path> home;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile))) {
    home = std::filesystem::path(profile);
  }
  CoTaskMemFree(profile);
  return home;
}

}  // namespace

std::optional<std::filesystem::path> home_folder(std::string_view user) {
  // Another user's profile folder is not something an ordinary account can
  // look up; such a "~name" stays as it is written.
  if (!user.empty()) return std::nullopt;
  if (auto home = profile_variable()) return home;
  return profile_folder();
}

}  // namespace platform
