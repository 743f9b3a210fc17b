/*
 * Derives the archive's file names from match IDs and writes JSON files through a temporary
 * sibling.
 */
#include "archive/archive_files.h"

#include "common/atomic_file.h"
#include "common/json_map_file.h"
#include "platform/crypto.h"
#include "platform/utf8_path.h"

namespace replay_collector {

std::string replay_stem(const std::string& match_id) {
  // The hash gives a name of 27 characters with only hex digits after "replay_", whatever
  // characters the match ID holds.
  return "replay_" + platform::sha256_hex(match_id).substr(0, 20);
}

std::string replay_file_name(const std::string& match_id) {
  return replay_stem(match_id) + ".json";
}

std::string file_stem(const std::string& file_name) {
  return platform::path_to_utf8(platform::path_from_utf8(file_name).stem());
}

void atomic_json(const std::filesystem::path& path, const common::Json& value) {
  std::filesystem::path temp = path;
  // Appends to the whole name, so "x.json" is written as "x.json.tmp" in the same folder.
  temp += ".tmp";
  common::atomic_write_parts(path, temp, [&value](const common::PartSink& put) {
    common::write_file_text(put, value, common::LineEnd::crlf);
  });
}

}  // namespace replay_collector
