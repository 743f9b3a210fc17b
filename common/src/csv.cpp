/*
 * Builds CSV text from fields, rows and whole documents. Fields are quoted only if they hold a
 * comma, quote or line break, rows end in CRLF, and a document starts with a byte order mark.
 */
#include "common/csv.h"

#include <algorithm>

#include "common/utf8.h"

namespace common {

void append_csv_field(std::string& out, std::string_view text) {
  // One pass over the bytes: find_first_of would search the four for each.
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
  });
  if (plain) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // Doubles an inner quote so it does not end the field: a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string csv_row(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    append_csv_field(out, fields[i]);
  }
  out += "\r\n";
  return out;
}

std::string csv_document(const std::vector<std::string>& header,
                         const std::vector<std::vector<std::string>>& rows) {
  std::string out(UTF8_BOM);
  out += csv_row(header);
  for (const auto& row : rows) out += csv_row(row);
  return out;
}

}  // namespace common
