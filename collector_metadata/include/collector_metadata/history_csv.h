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

// A column's position, by its name.
constexpr std::size_t history_column(std::string_view name) {
  for (std::size_t i = 0; i < HISTORY_COLUMNS.size(); ++i) {
    if (HISTORY_COLUMNS[i] == name) return i;
  }
  return HISTORY_COLUMNS.size();
}

// Where a column's value stands in a record: a member, or a member of the
// object under `member` when `part` is not empty.
struct HistorySource {
  std::string_view member;
  std::string_view part;
};
inline constexpr std::array<HistorySource, HISTORY_COLUMNS.size()> HISTORY_SOURCES = {{
    {"nickname", ""},
    {"provider", ""},
    {"match_id", ""},
    {"rank_status", ""},
    {"rank_after", "tier"},
    {"rank_after", "subTier"},
    {"rp_before", ""},
    {"rp_after", ""},
    {"rp_change", ""},
    {"start_time", ""},
    {"game_mode", ""},
    {"collected_at", ""},
    {"rank_source", ""},
    {"identity_source", ""},
}};

// A record's values in the columns' order, null where it holds none.
using HistoryCells = std::array<common::Json, HISTORY_COLUMNS.size()>;
HistoryCells history_cells(const common::Json& record);

// Appends the field of a cell holding `value` to a row: a text that a spreadsheet would read as a
// formula ("=", "+", "-", "@", TAB, CR at its start) gets an apostrophe in
// front, null is an empty field, any other value its compact JSON.
void csv_cell(std::string& row, const common::Json& value);

// What a record is sorted by: its start time and nickname, each "" where the
// record holds no text there.
struct HistoryKeys {
  std::string_view start_time;
  std::string_view nickname;
};
// Views into `record`.
HistoryKeys history_keys(const common::Json& record);

// Whether a record with keys `a` comes before one with keys `b`: descending
// by (start time, nickname), compared on code points.
bool history_before(const HistoryKeys& a, const HistoryKeys& b);

// The positions of records with these keys, sorted by history_before; equal
// pairs keep their stored order.
std::vector<std::size_t> history_order(const std::vector<HistoryKeys>& keys);

// The byte-order mark and the header row.
std::string history_header();
// One record's row, with its CR LF.
std::string history_row(const HistoryCells& cells);

// The whole file: byte-order mark, header, one CR LF row per record (a JSON
// object of record key -> rank record) in history order.
std::string history_csv(const common::Json& records);

}  // namespace collector_metadata
