#pragma once
// The spreadsheet history of the rank records: `collector_history.csv`.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace collector_metadata {

inline constexpr std::array<std::string_view, 14> HISTORY_COLUMNS = {
    "nickname",      "provider",     "match_id",    "rank_status",    "tier_after",
    "subtier_after", "rp_before",    "rp_after",    "rp_change",      "start_time",
    "game_mode",     "collected_at", "rank_source", "identity_source"};

// A text that a spreadsheet would read as a formula ("=", "+", "-", "@", TAB,
// CR at its start) gets an apostrophe in front; every other value is returned
// unchanged.
common::Json csv_cell(const common::Json& value);

// The records (a JSON object of record key -> rank record) sorted descending by
// (start time or "", nickname) on code points; equal pairs keep stored order.
std::vector<const common::Json*> history_order(const common::Json& records);

// The whole file: byte-order mark, header, one CR LF row per record.
std::string history_csv(const common::Json& records);

}  // namespace collector_metadata
