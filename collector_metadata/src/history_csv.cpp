#include "collector_metadata/history_csv.h"

#include <algorithm>

#include "collector_metadata/value_rules.h"
#include "common/csv.h"
#include "common/json_write.h"

namespace collector_metadata {
namespace {

// Records are kept as read, so a hand-edited one may lack a field or hold
// another kind of value there; such a field sorts as "".
std::string_view text_field(const common::Json& record, const char* key) {
  const auto& value = member(record, key);
  return value.is_string() ? std::string_view(value.get_ref<const std::string&>())
                           : std::string_view();
}

// The text written for a cell; null is an empty field.
std::string cell_text(const common::Json& value) {
  switch (value.type()) {
    case common::Json::value_t::null:
      return "";
    case common::Json::value_t::string:
      return value.get<std::string>();
    default:
      return common::to_compact(value);
  }
}

std::vector<std::string> history_row(const common::Json& record) {
  const auto& rank_after = member(record, "rank_after");
  std::vector<std::string> row;
  row.reserve(HISTORY_COLUMNS.size());
  for (std::string_view column : HISTORY_COLUMNS) {
    const std::string key(column);
    const common::Json& value = column == "tier_after"      ? member(rank_after, "tier")
                                : column == "subtier_after" ? member(rank_after, "subTier")
                                                            : member(record, key);
    row.push_back(cell_text(csv_cell(value)));
  }
  return row;
}

}  // namespace

common::Json csv_cell(const common::Json& value) {
  if (!value.is_string()) return value;
  const auto& text = value.get_ref<const std::string&>();
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    return "'" + text;
  }
  return value;
}

std::vector<const common::Json*> history_order(const common::Json& records) {
  // The sort keys are looked up once per record, not once per comparison: a
  // record is an insertion-ordered object searched key by key.
  struct Keyed {
    std::string_view start_time;
    std::string_view nickname;
    const common::Json* record;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(records.size());
  for (const auto& record : records) {
    keyed.push_back({text_field(record, "start_time"), text_field(record, "nickname"), &record});
  }
  // UTF-8 byte order equals code point order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.start_time != b.start_time) return a.start_time > b.start_time;
    return a.nickname > b.nickname;
  });
  std::vector<const common::Json*> order;
  order.reserve(keyed.size());
  for (const Keyed& entry : keyed) order.push_back(entry.record);
  return order;
}

std::string history_csv(const common::Json& records) {
  std::vector<std::vector<std::string>> rows;
  for (const common::Json* record : history_order(records)) rows.push_back(history_row(*record));
  return common::csv_document(
      std::vector<std::string>(HISTORY_COLUMNS.begin(), HISTORY_COLUMNS.end()), rows);
}

}  // namespace collector_metadata
