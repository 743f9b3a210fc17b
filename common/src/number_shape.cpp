/*
 * Scans a number literal in one forward pass, keeping its sign, digits, point position and
 * exponent flag, and uses that shape to test the literal against a limit of 1e308. The limit test
 * relies on the fields that a successful read has filled in, so that only literals with an
 * exponent need converting to a double.
 */
#include "common/number_shape.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace common {

const char* NumberShape::read(const char* begin, const char* end) {
  // Counted in locals: stores through `this` would make the compiler read
  // each character again.
  const char* p = begin;
  std::uint64_t value = 0;
  std::size_t count = 0;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // The value wraps past 19 digits, where it no longer counts.
  const auto add_digits = [&] {
    const char* first = p;
    for (; p != end && is_digit(*p); ++p) value = value * 10 + static_cast<unsigned>(*p - '0');
    count += static_cast<std::size_t>(p - first);
    return p != first;
  };
  const bool minus = p != end && *p == '-';
  if (minus) ++p;
  // A leading zero stands alone: for "012" the scan stops after "0" and returns a pointer to the
  // "1".
  if (p != end && *p == '0') {
    ++p;
    ++count;
  } else if (!add_digits()) {
    return nullptr;
  }
  std::size_t point_at = std::string_view::npos;
  if (p != end && *p == '.') {
    // The offset counts the sign: "-12.5" gives point 3, digit_count 3 and digits 125.
    point_at = static_cast<std::size_t>(p - begin);
    ++p;
    if (!add_digits()) return nullptr;
  }
  const bool has_exponent = p != end && (*p == 'e' || *p == 'E');
  if (has_exponent) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* first = p;
    while (p != end && is_digit(*p)) ++p;
    if (p == first) return nullptr;
  }
  // The fields are set only here, so a refused literal leaves the former shape untouched.
  negative = minus;
  point = point_at;
  exponent = has_exponent;
  digit_count = count;
  digits = value;
  return p;
}

bool is_below_double_limit(std::string_view literal, const NumberShape& shape) {
  constexpr double LIMIT = 1e308;
  constexpr std::size_t LIMIT_DIGITS = 308;  // of a whole part below 1e308
  if (!shape.exponent) {
    const std::size_t sign = shape.negative ? 1 : 0;
    const std::size_t whole_digits =
        shape.point == std::string_view::npos ? shape.digit_count : shape.point - sign;
    return whole_digits <= LIMIT_DIGITS;
  }
  return std::fabs(std::strtod(std::string(literal).c_str(), nullptr)) < LIMIT;
}

}  // namespace common
