#pragma once
// Folders the user names on the collector page: path resolution and the
// folder listing of the folder browser.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/json.h"

namespace replay_collector {

inline constexpr std::size_t MAX_LISTED_FOLDERS = 300;

// Whether the value is a text with something besides Unicode white space.
bool is_nonblank_text(const common::Json& value);

// The path as the user wrote it (not trimmed) made absolute: a first
// component "~" or "~user" becomes that home folder where the system can tell
// it, a relative path is taken against the working folder, and links, "."
// and ".." are resolved as far as the path exists. Fails with IoError.
std::filesystem::path resolve_folder_path(std::string_view value);

// {"path", "parent", "folders": [{"name", "path"}, ...]}: at most
// MAX_LISTED_FOLDERS subfolders (links to folders included, names beginning
// with "." left out) in stable case-folded name order. Fails with
// ValidationError for a value that is not a non-blank text or not an existing
// folder, and IoError when the folder cannot be read.
common::Json list_directories(const common::Json& value);

}  // namespace replay_collector
