#pragma once
// Windows refuses paths of MAX_PATH (260) characters and more unless the
// system's long-path switch is on, or the path has the form \\?\C:\... or
// \\?\UNC\server\share\..., which the system takes as it is: no "." or ".."
// resolved, no "/" turned into "\". A deep archive folder plus a temporary
// name easily goes beyond.
#include <string>
#include <string_view>

namespace common {

// Paths from this length on get the long form: the classic limit less the
// 12 characters that folder creation keeps for an 8.3 name.
inline constexpr std::size_t LONG_PATH_FROM = 248;

// The form of `path` to hand to a Win32 file call: an absolute path (drive
// or UNC) from LONG_PATH_FROM characters on becomes \\?\ or \\?\UNC\ with
// "\" separators and "." and ".." resolved; a shorter, relative, or already
// prefixed path is returned unchanged.
std::wstring long_path_form(std::wstring_view path);

}  // namespace common
