#pragma once
// Number literals of a replay document read as common::parse_json reads them
// and written as the tree's writer writes the values read, straight from
// their text.
#include <cstdint>
#include <string>
#include <string_view>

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

// Writes the literal's text as the tree's writer would write the value read,
// and reads the value into `number`. False for a literal beyond the range of
// a double, which the tree's parser refuses.
bool read_number_literal(std::string_view text, std::string& out, NumberLiteral& number);

}  // namespace collect_landings
