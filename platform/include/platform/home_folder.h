#pragma once
// Home folders of users, for a leading "~" in folder paths the user types.
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The home folder of the named user, or of the current user when `user` is
// empty, from the system's usual sources: HOME and then the account database
// on POSIX; USERPROFILE and then the user's profile folder on Windows (as
// shells there expand "~"). Absent when the system cannot tell.
std::optional<std::filesystem::path> home_folder(std::string_view user);

}  // namespace platform
