#pragma once
// Number literals of a replay document read as common::parse_json reads them
// and written as the tree's writer writes the values read, straight from
// their text.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_write.h"
#include "common/number_shape.h"

namespace collect_landings {

// A number literal as the tree's parser reads it.
struct NumberLiteral {
  enum class Kind { whole, positive_whole, big, decimal } kind = Kind::decimal;
  std::int64_t whole = 0;  // "-0" reads as 0
  std::uint64_t positive_whole = 0;
  double decimal = 0;  // also the value of a big integer

  // As the analysis reads the value (replay_values' number_value).
  double value() const {
    switch (kind) {
      case Kind::whole:
        return static_cast<double>(whole);
      case Kind::positive_whole:
        return static_cast<double>(positive_whole);
      default:
        return decimal;
    }
  }
};

// Reads the literal's value into `number`. False for a literal beyond the
// range of a double, which the tree's parser refuses.
bool read_number_literal(std::string_view text, const common::NumberShape& shape,
                         NumberLiteral& number);

// Writes at `out` the text the tree's writer writes for the literal's value
// (for a literal within the range of a double), at most
// max_number_text(text) bytes; where it ends.
char* write_number_literal(char* out, std::string_view text, const common::NumberShape& shape);
inline std::size_t max_number_text(std::string_view literal) {
  return literal.size() + common::MAX_DOUBLE_TEXT;
}

}  // namespace collect_landings
