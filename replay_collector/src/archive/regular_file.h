#pragma once
#include <filesystem>

namespace replay_collector {

// Whether the path names a regular file (following links). A path that does
// not exist is not one; any other failure to look is an IoError.
bool is_existing_regular_file(const std::filesystem::path& path);

}  // namespace replay_collector
