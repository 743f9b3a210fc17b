#pragma once
// `collector_records.json`: {"version": 1, "records": {key: record, ...}}.
#include <filesystem>
#include <string>

#include "common/json.h"

namespace collector_metadata {

// The stored "records" object; an empty object when nothing of that name
// exists. Records are taken as stored, without checking them one by one.
common::Json load_records(const std::filesystem::path& path);

// The file's bytes: indented by 2, LF line ends, none after the last brace.
std::string records_file_text(const common::Json& records);

}  // namespace collector_metadata
