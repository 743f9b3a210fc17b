#pragma once
// The only road between UTF-8 text and file-system paths. Constructing a path
// from a plain std::string would use the ANSI code page on Windows and break
// Korean folder names.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace platform
