/*
 * Builds the JSON entry that describes one archived match. A new entry takes map and players from
 * the validation result and adds the display name, and with_collectors later extends a copy of it
 * with rank records and export file names.
 */
#include "archive/archive_entry.h"

#include "archive/archive_files.h"

namespace replay_collector {

const std::map<std::string, std::string, std::less<>> MAP_NAMES = {
    {"Baltic_Main", "에란겔"}, {"Desert_Main", "미라마"}, {"Neon_Main", "론도"},
    {"Savage_Main", "사녹"},   {"Tiger_Main", "태이고"},
};

common::Json map_name(const common::Json& map_id) {
  if (map_id.is_string()) {
    const auto found = MAP_NAMES.find(map_id.get_ref<const std::string&>());
    if (found != MAP_NAMES.end()) return found->second;
  }
  // The lookup is exact: "Baltic_Main" gets its display name, while "baltic_main" or a null comes
  // back as it went in.
  return map_id;
}

common::Json new_entry(const std::string& match_id, const std::string& file,
                       const common::Json& validation, const std::string& saved_at,
                       const std::string& sha256) {
  common::Json entry = common::Json::object();
  entry["match_id"] = match_id;
  entry["file"] = file;
  // at() throws when the validation result lacks the member.
  entry["map_id"] = validation.at("map_id");
  entry["players"] = validation.at("players");
  entry["map_name"] = map_name(validation.at("map_id"));
  entry["saved_at"] = saved_at;
  entry["sha256"] = sha256;
  return entry;
}

common::Json with_collectors(common::Json entry, const common::Json& records) {
  // An entry with "file" set to "replay_x.json" gets "replay_x.metadata.json" and
  // "replay_x.upload.json".
  const std::string stem = file_stem(entry.at("file").get<std::string>());
  entry["collectors"] = records;
  entry["metadata_file"] = stem + ".metadata.json";
  entry["upload_file"] = stem + ".upload.json";
  return entry;
}

}  // namespace replay_collector
