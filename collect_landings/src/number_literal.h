#pragma once
// Number literals of a replay document read as common::parse_json reads them
// and written as the tree's writer writes the values read, straight from
// their text.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_write.h"

namespace collect_landings {

// A number literal of JSON's grammar and where its parts are, from one look
// at each character.
struct NumberShape {
  static constexpr std::size_t MAX_EXACT_DIGITS = 19;  // whole in 64 bits

  bool negative = false;
  std::size_t point = std::string_view::npos;  // where the point is
  bool exponent = false;
  std::size_t digit_count = 0;  // digits before the exponent, point left out
  std::uint64_t digits = 0;     // their value, when digits_exact()

  // Reads the longest number literal that the bytes start with; where it
  // ends, or null where they start with none.
  const char* read(const char* begin, const char* end);
  bool integer() const { return point == std::string_view::npos && !exponent; }
  bool digits_exact() const { return digit_count <= MAX_EXACT_DIGITS; }
};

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
bool read_number_literal(std::string_view text, const NumberShape& shape, NumberLiteral& number);

// Writes at `out` the text the tree's writer writes for the literal's value
// (for a literal within the range of a double), at most
// max_number_text(text) bytes; where it ends.
char* write_number_literal(char* out, std::string_view text, const NumberShape& shape);
inline std::size_t max_number_text(std::string_view literal) {
  return literal.size() + common::MAX_DOUBLE_TEXT;
}

}  // namespace collect_landings
