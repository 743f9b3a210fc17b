#include "reading/number_literal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/json_write.h"

namespace collect_landings {
namespace {

// common::format_double of a decimal literal without exponent and with at
// most 15 significant digits, straight from its text: such a literal is the
// shortest text of its double (no two such literals share a double), so the
// shortest form is its own digits without the zeros around them. Writes
// nothing and answers null for any other literal, and where the exponent
// form would be used.
char* write_plain_decimal(char* out, std::string_view text, const common::NumberShape& shape) {
  const auto put = [&out](std::string_view part) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  };
  std::size_t i = shape.negative ? 1 : 0;
  const std::size_t point = shape.point;
  if (point == std::string_view::npos || shape.exponent) return nullptr;
  std::string_view whole = text.substr(i, point - i);
  std::string_view fraction = text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  if (whole == "0") {
    // 0.000ddd: exponent -(leading zeros + 1), fixed from -4 up.
    const std::size_t zeros = fraction.find_first_not_of('0');
    if (zeros == std::string_view::npos) {
      put(text.substr(0, i));
      put("0.0");
      return out;
    }
    if (zeros > 3 || fraction.size() - zeros > 15) return nullptr;
    put(text.substr(0, i));
    put("0.");
    put(fraction);
    return out;
  }
  // Exponent whole.size() - 1, fixed below 16.
  if (whole.size() > 16 || whole.size() + fraction.size() > 15) return nullptr;
  put(text.substr(0, i));
  put(whole);
  *out++ = '.';
  if (fraction.empty()) {
    *out++ = '0';
  } else {
    put(fraction);
  }
  return out;
}

// A decimal literal without exponent whose digits, point left out, make a
// whole number up to 2^53 and whose fraction has at most 22 digits: that
// number and the power of ten are both exact doubles, so one division rounds
// the literal's value correctly. Empty for any other literal.
std::optional<double> exact_quotient(std::string_view text, const common::NumberShape& shape) {
  constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (shape.exponent || !shape.digits_exact() || shape.digits > (std::uint64_t{1} << 53)) {
    return std::nullopt;
  }
  const std::size_t fraction_digits = text.size() - shape.point - 1;
  if (fraction_digits >= std::size(POWERS)) return std::nullopt;
  const double value = static_cast<double>(shape.digits) / POWERS[fraction_digits];
  return shape.negative ? -value : value;
}

// strtod's reading: an underflow becomes zero or a subnormal, an overflow is
// infinite. from_chars reads the same (correctly rounded) double, faster,
// but leaves both to its caller.
double decimal_value(std::string_view text) {
  double value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (read.ec == std::errc() && read.ptr == text.data() + text.size()) return value;
  return std::strtod(std::string(text).c_str(), nullptr);
}

// The value of a decimal literal, as strtod reads it.
double decimal_literal_value(std::string_view text, const common::NumberShape& shape) {
  const auto quotient = exact_quotient(text, shape);
  return quotient ? *quotient : decimal_value(text);
}

}  // namespace

bool read_number_literal(std::string_view text, const common::NumberShape& shape,
                         NumberLiteral& number) {
  if (shape.integer()) {
    if (shape.digits_exact()) {
      // Within 19 digits: a whole number of 64 bits, unless negative beyond.
      if (!shape.negative) {
        number.kind = NumberLiteral::Kind::positive_whole;
        number.positive_whole = shape.digits;
        return true;
      }
      if (shape.digits <= std::uint64_t{1} << 63) {
        number.kind = NumberLiteral::Kind::whole;
        number.whole = static_cast<std::int64_t>(0 - shape.digits);
        return true;
      }
    } else if (std::uint64_t value = 0; !shape.negative) {
      const char* end = text.data() + text.size();
      if (const auto read = std::from_chars(text.data(), end, value);
          read.ec == std::errc() && read.ptr == end) {
        number.kind = NumberLiteral::Kind::positive_whole;
        number.positive_whole = value;
        return true;
      }
    }
    // Beyond 64 bits the digits are kept, within the range of a double.
    number.kind = NumberLiteral::Kind::big;
    number.decimal = decimal_value(text);
    return std::isfinite(number.decimal);
  }
  number.kind = NumberLiteral::Kind::decimal;
  number.decimal = decimal_literal_value(text, shape);
  return std::isfinite(number.decimal);
}

char* write_number_literal(char* out, std::string_view text, const common::NumberShape& shape) {
  if (shape.integer()) {
    // A whole number keeps its digits, within 64 bits or beyond; only -0
    // reads as 0.
    if (text == "-0") text = "0";
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  if (char* end = write_plain_decimal(out, text, shape)) return end;
  return common::write_double(out, decimal_literal_value(text, shape));
}

}  // namespace collect_landings
