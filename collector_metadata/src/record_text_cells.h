#pragma once
// A record's history cells taken from its text in the records file, without
// building its tree: a large store reads thousands of them at start.
#include <optional>
#include <string_view>

#include "collector_metadata/history_csv.h"

namespace collector_metadata {

// The cells history_cells gives the record that `text` writes; nullopt where
// a cell holds an array or an object (its cell is that value's JSON text,
// which the record's tree gives) or `text` is no JSON.
std::optional<HistoryCells> history_cells_of_text(std::string_view text);

}  // namespace collector_metadata
