#pragma once
// The tool's CSV files (landing rows, aircraft path rows).
#include <filesystem>
#include <vector>

#include "common/json.h"

namespace collect_landings {

// Writes rows that share their keys straight to `path`, replacing the file:
// header from the first row's keys, texts unchanged, whole numbers in
// decimal, other numbers in the shortest text that reads back (always with a
// decimal point, 17.0), absent values as empty fields. No rows at all fail
// with a ReplayFormatError; a file that cannot be written with an IoError.
void write_csv(const std::filesystem::path& path, const std::vector<common::Json>& rows);

}  // namespace collect_landings
