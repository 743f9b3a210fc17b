#pragma once
// The spreadsheet history of the rank records: `collector_history.csv`.
#include <array>
#include <cstddef>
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

// What a record is sorted by: its start time and nickname, each "" where the
// record holds no text there.
struct HistoryKeys {
  std::string_view start_time;
  std::string_view nickname;
};
// Views into `record`.
HistoryKeys history_keys(const common::Json& record);

// The positions of records with these keys, sorted descending by (start time,
// nickname) on code points; equal pairs keep their stored order.
std::vector<std::size_t> history_order(const std::vector<HistoryKeys>& keys);

// The byte-order mark and the header row.
std::string history_header();
// One record's row, with its CR LF.
std::string history_row(const common::Json& record);

// The whole file: byte-order mark, header, one CR LF row per record (a JSON
// object of record key -> rank record) in history order.
std::string history_csv(const common::Json& records);

}  // namespace collector_metadata
