#include <windows.h>
// shlobj.h needs the declarations of windows.h first.
#include <shlobj.h>

#include "platform/home_folder.h"

namespace platform {

std::optional<std::filesystem::path> home_folder(std::string_view user) {
  // Another user's profile folder is not something an ordinary account can
  // look up; such a "~name" stays as it is written.
  if (!user.empty()) return std::nullopt;
  PWSTR profile = nullptr;
  std::optional<std::filesystem::path> home;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile))) {
    home = std::filesystem::path(profile);
  }
  CoTaskMemFree(profile);
  return home;
}

}  // namespace platform
