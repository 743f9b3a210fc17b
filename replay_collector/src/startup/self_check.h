#pragma once
// The self-check of the distributed executable: whether the page files are
// there, reported as one JSON line.
#include <filesystem>
#include <optional>
#include <ostream>

#include "common/json.h"
#include "replay_collector/page_files.h"

namespace replay_collector {

// {"version": ..., "ok": ..., "frozen": ...}.
common::Json self_check_report(const PageFiles& pages);

// Writes the report to `report_path` without a line end, or prints it to
// `out` with one. Returns 0 when "ok" is true, else 1 (also when the report
// file cannot be written).
int run_self_check(const PageFiles& pages, const std::optional<std::filesystem::path>& report_path,
                   std::ostream& out, std::ostream& err);

}  // namespace replay_collector
