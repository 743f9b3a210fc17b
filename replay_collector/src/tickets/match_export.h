#pragma once
// The export of one archived match, as the upload page and the automatic
// upload fetch it.
#include <filesystem>
#include <string>

#include "common/json.h"

namespace replay_collector {

// The bytes of the export that `entry` names in the archive `folder`: its
// "upload_file", else its raw "file". They are given out only once the raw
// file is proved unchanged (its SHA-256 is the entry's "sha256"), the export
// lies directly in the folder (links, "." and ".." resolved) and it is a
// valid replay response of at most MAX_BODY bytes. Fails with
// ValidationError, IoError, or an unexpected failure of validate_response.
std::string match_export(const std::filesystem::path& folder, const common::Json& entry);

}  // namespace replay_collector
