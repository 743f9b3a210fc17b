#pragma once
// Path equality as the file system sees names: exact on POSIX, without regard
// to letter case on Windows.
#include <filesystem>

namespace platform {

// Compares the two paths as written (no resolution, no file access).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace platform
