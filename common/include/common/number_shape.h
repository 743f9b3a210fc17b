#pragma once
// Where the parts of a JSON number literal are, read from its bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace common {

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

// Whether the literal's value lies surely within the range of a double:
// below 1e308 in size, decided from its shape where it has no exponent.
bool is_below_double_limit(std::string_view literal, const NumberShape& shape);

}  // namespace common
