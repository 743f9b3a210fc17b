/*
 * Writes rows of JSON objects as a CSV file; the first row's keys fix the columns, so write_csv
 * refuses an empty list before csv_text looks at it.
 */
#include "collect_landings/landings_csv.h"

#include "analysis/output_file.h"
#include "collect_landings/replay_schema.h"
#include "common/csv.h"
#include "reading/replay_values.h"

namespace collect_landings {

namespace {

using common::Json;

std::string csv_text(const std::vector<Json>& rows) {
  std::vector<std::string> header;
  for (const auto& member : rows.front().items()) header.push_back(member.key());
  std::vector<std::vector<std::string>> fields;
  fields.reserve(rows.size());
  for (const Json& row : rows) {
    std::vector<std::string>& line = fields.emplace_back();
    // A key the row lacks gives an empty field, keeping the columns aligned; a key absent from the
    // first row is dropped.
    for (const std::string& key : header) {
      const auto it = row.find(key);
      line.push_back(it == row.end() ? std::string() : value_text(*it));
    }
  }
  return common::csv_document(header, fields);
}

}  // namespace

void write_csv(const std::filesystem::path& path, const std::vector<Json>& rows) {
  if (rows.empty()) throw ReplayFormatError("저장할 착지 좌표가 없습니다.");
  write_output_file(path, csv_text(rows));
}

}  // namespace collect_landings
