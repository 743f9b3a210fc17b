#pragma once
// CSV text of the system: UTF-8 with a byte-order mark, comma-separated, CR LF
// after every row; a field is quoted only when it holds a comma, a quote, CR
// or LF, with inner quotes doubled.
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Appends one field, quoted where it needs to be.
void append_csv_field(std::string& out, std::string_view text);

// One row with its CR LF.
std::string csv_row(const std::vector<std::string>& fields);

// BOM, header row, then the rows.
std::string csv_document(const std::vector<std::string>& header,
                         const std::vector<std::vector<std::string>>& rows);

}  // namespace common
