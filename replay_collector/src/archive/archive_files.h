#pragma once
// Names of the archive folder's own files and the JSON writer that replaces
// them atomically.
#include <filesystem>
#include <string>

#include "common/json.h"

namespace replay_collector {

// "replay_" + the first 20 hex digits of the SHA-256 of the match ID: the
// name depends on the match ID alone, so a new download overwrites its file.
std::string replay_stem(const std::string& match_id);
std::string replay_file_name(const std::string& match_id);

// A file name without its last extension ("replay_x.json" -> "replay_x").
std::string file_stem(const std::string& file_name);

// Indented CR LF JSON text written through the sibling path + ".tmp" and a
// rename over path. Fails with common::IoError; the target is then unchanged.
void atomic_json(const std::filesystem::path& path, const common::Json& value);

}  // namespace replay_collector
