#pragma once
// Reading the archive index of an archive folder: shared by construction and
// by a change of archive folder.
#include <filesystem>
#include <string_view>

#include "common/json.h"

namespace replay_collector {

inline constexpr std::string_view INDEX_FILE = "collector_index.json";

// The folder made absolute against the working directory, with symbolic links
// resolved as far as the path exists; an empty path names the working
// directory. The folder need not exist. Fails with IoError.
std::filesystem::path absolute_folder(const std::filesystem::path& folder);

// The "matches" object of the folder's index, keys in stored order; empty when
// there is no index file (or a folder of that name). Fails with IoError when
// the file cannot be read, ValidationError when it is not UTF-8 JSON (a
// byte-order mark is not skipped) or "matches" is not an object, and a plain
// runtime_error when the top level is not an object or lacks "matches".
common::Json load_archive_index(const std::filesystem::path& folder);

}  // namespace replay_collector
