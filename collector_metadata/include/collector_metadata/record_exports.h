#pragma once
// The two GET routes that serve the rank record files of the archive folder
// as they are (guard class: host only; the query string is ignored).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "collector_metadata/rank_records.h"

namespace collector_metadata {

struct RecordExport {
  std::string_view route;
  std::string_view file_name;  // in the archive folder
  std::string_view content_type;
};

inline constexpr std::array<RecordExport, 2> RECORD_EXPORTS = {{
    {"/exports/collector_history.csv", HISTORY_FILE, "text/csv; charset=utf-8"},
    {"/exports/collector_records.json", RECORDS_FILE, "application/json; charset=utf-8"},
}};

// The 404 error reply's message while the file does not exist.
inline constexpr std::string_view NO_RECORDS_MESSAGE = "아직 수집자 기록이 없습니다.";

// The export served at `route`, or null for another path.
const RecordExport* find_record_export(std::string_view route);

// The file's bytes unchanged, or nullopt when `file` is not an existing
// regular file. A failure to read an existing file is an unexpected failure
// (a plain std::runtime_error), which ends the request without a reply.
std::optional<std::string> read_record_export(const std::filesystem::path& file);

}  // namespace collector_metadata
