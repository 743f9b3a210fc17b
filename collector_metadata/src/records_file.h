#pragma once
// `collector_records.json`: {"version": 1, "records": {key: record, ...}},
// indented by 2 with LF line ends, none after the last brace.
#include <filesystem>
#include <string>

#include "common/json.h"
#include "common/json_map_file.h"

namespace collector_metadata {

inline constexpr int RECORDS_VERSION = 1;
inline constexpr common::LineEnd RECORDS_LINE_END = common::LineEnd::lf;

// Hands each stored record to `reading`, as stored, without checking it; does
// nothing when nothing of that name exists.
void load_records(const std::filesystem::path& path, const common::MapReading& reading);

// A record's text in the file, where it stands in "records".
std::string record_text(const common::Json& record);

}  // namespace collector_metadata
