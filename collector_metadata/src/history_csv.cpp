/*
 * Turns rank records into the text of a spreadsheet file. history_csv collects the sort keys of
 * the records, has history_order rank their positions, then passes each record in that order
 * through history_cells and history_row. The keys are views into the records, so the records must
 * stay alive and unchanged until the sorting is done.
 */
#include "collector_metadata/history_csv.h"

#include <algorithm>

#include "collector_metadata/value_rules.h"
#include "common/csv.h"
#include "common/json_write.h"
#include "common/utf8.h"

namespace collector_metadata {
namespace {

// Records are kept as read, so a hand-edited one may lack a field or hold
// another kind of value there; such a field sorts as "".
std::string_view text_field(const common::Json& record, const char* key) {
  const auto& value = member(record, key);
  return value.is_string() ? std::string_view(value.get_ref<const std::string&>())
                           : std::string_view();
}

// A text that a spreadsheet would read as a formula.
bool reads_as_formula(std::string_view text) {
  // Only the first character decides; the empty check must come first because front() needs at
  // least one.
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace

// Only texts can get the apostrophe: the number -15 is written as -15, while the text "-15"
// becomes "'-15".
void csv_cell(std::string& row, const common::Json& value) {
  switch (value.type()) {
    case common::Json::value_t::null:
      return;
    case common::Json::value_t::string: {
      const std::string& text = value.get_ref<const std::string&>();
      if (reads_as_formula(text)) {
        common::append_csv_field(row, "'" + text);
      } else {
        common::append_csv_field(row, text);
      }
      return;
    }
    default:
      common::append_csv_field(row, common::to_compact(value));
  }
}

HistoryKeys history_keys(const common::Json& record) {
  return {text_field(record, "start_time"), text_field(record, "nickname")};
}

bool history_before(const HistoryKeys& a, const HistoryKeys& b) {
  // UTF-8 byte order equals code point order.
  if (a.start_time != b.start_time) return a.start_time > b.start_time;
  // Strictly greater gives descending order, and false both ways for equal keys, as the sort
  // requires of its comparison.
  return a.nickname > b.nickname;
}

std::vector<std::size_t> history_order(const std::vector<HistoryKeys>& keys) {
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts positions, not records. With one nickname and the start times "2024-01-01",
  // "2024-01-03", "2024-01-03" the result is 1, 2, 0: the equal pair keeps its order.
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
    return history_before(keys[a], keys[b]);
  });
  return order;
}

std::string history_header() {
  std::string header(common::UTF8_BOM);
  header +=
      common::csv_row(std::vector<std::string>(HISTORY_COLUMNS.begin(), HISTORY_COLUMNS.end()));
  return header;
}

HistoryCells history_cells(const common::Json& record) {
  HistoryCells cells;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Sources and columns are matched by index alone, so a change to the order of one table needs
    // the same change in the other.
    const HistorySource& source = HISTORY_SOURCES[i];
    const common::Json& value = member(record, std::string(source.member));
    cells[i] = source.part.empty() ? value : member(value, std::string(source.part));
  }
  return cells;
}

std::string history_row(const HistoryCells& cells) {
  std::string row;
  row.reserve(256);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The comma is added even when the cell before or after it is null, which keeps later values
    // in their columns.
    if (i) row += ',';
    csv_cell(row, cells[i]);
  }
  row += "\r\n";
  return row;
}

std::string history_csv(const common::Json& records) {
  std::vector<const common::Json*> listed;
  std::vector<HistoryKeys> keys;
  for (const auto& record : records) {
    listed.push_back(&record);
    keys.push_back(history_keys(record));
  }
  std::string csv = history_header();
  for (const std::size_t i : history_order(keys)) csv += history_row(history_cells(*listed[i]));
  return csv;
}

}  // namespace collector_metadata
