#include "number_literal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/json_write.h"

namespace collect_landings {
namespace {

// Where a number literal has its point and whether it has an exponent, from
// one look at each character.
struct LiteralShape {
  std::size_t point = std::string_view::npos;
  bool exponent = false;

  explicit LiteralShape(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '.') {
        point = i;
      } else if (text[i] == 'e' || text[i] == 'E') {
        exponent = true;
        return;
      }
    }
  }
  bool integer() const { return point == std::string_view::npos && !exponent; }
};

// common::format_double of a decimal literal without exponent and with at
// most 15 significant digits, straight from its text: such a literal is the
// shortest text of its double (no two such literals share a double), so the
// shortest form is its own digits without the zeros around them. Writes
// nothing and answers false for any other literal, and where the exponent
// form would be used.
bool append_plain_decimal(std::string& out, std::string_view text, const LiteralShape& shape) {
  std::size_t i = text[0] == '-' ? 1 : 0;
  const std::size_t point = shape.point;
  if (point == std::string_view::npos || shape.exponent) return false;
  std::string_view whole = text.substr(i, point - i);
  std::string_view fraction = text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  if (whole == "0") {
    // 0.000ddd: exponent -(leading zeros + 1), fixed from -4 up.
    const std::size_t zeros = fraction.find_first_not_of('0');
    if (zeros == std::string_view::npos) {
      out.append(text.substr(0, i));
      out += "0.0";
      return true;
    }
    if (zeros > 3 || fraction.size() - zeros > 15) return false;
    out.append(text.substr(0, i));
    out += "0.";
    out.append(fraction);
    return true;
  }
  // Exponent whole.size() - 1, fixed below 16.
  if (whole.size() > 16 || whole.size() + fraction.size() > 15) return false;
  out.append(text.substr(0, i));
  out.append(whole);
  out += '.';
  if (fraction.empty()) {
    out += '0';
  } else {
    out.append(fraction);
  }
  return true;
}

// A decimal literal without exponent whose digits, point left out, make a
// whole number up to 2^53 and whose fraction has at most 22 digits: that
// number and the power of ten are both exact doubles, so one division rounds
// the literal's value correctly. Empty for any other literal.
std::optional<double> exact_quotient(std::string_view text, std::size_t point) {
  constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const bool negative = text[0] == '-';
  const std::size_t fraction_digits = text.size() - point - 1;
  if (text.size() - negative > 17 || fraction_digits >= std::size(POWERS)) return std::nullopt;
  std::uint64_t digits = 0;
  for (std::size_t i = negative; i < text.size(); ++i) {
    if (i != point) digits = digits * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (digits > (std::uint64_t{1} << 53)) return std::nullopt;
  const double value = static_cast<double>(digits) / POWERS[fraction_digits];
  return negative ? -value : value;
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

}  // namespace

bool read_number_literal(std::string_view text, std::string& out, NumberLiteral& number) {
  const char* end = text.data() + text.size();
  char buf[32];
  const LiteralShape shape(text);
  if (shape.integer()) {
    if (text[0] == '-') {
      if (const auto read = std::from_chars(text.data(), end, number.whole);
          read.ec == std::errc() && read.ptr == end) {
        number.kind = NumberLiteral::Kind::whole;
        out.append(buf, std::to_chars(buf, buf + sizeof buf, number.whole).ptr);
        return true;
      }
    } else if (const auto read = std::from_chars(text.data(), end, number.positive_whole);
               read.ec == std::errc() && read.ptr == end) {
      number.kind = NumberLiteral::Kind::positive_whole;
      out.append(buf, std::to_chars(buf, buf + sizeof buf, number.positive_whole).ptr);
      return true;
    }
    // Beyond 64 bits the digits as read.
    number.kind = NumberLiteral::Kind::big;
    number.decimal = decimal_value(text);
    out += text;
    return true;
  }
  number.kind = NumberLiteral::Kind::decimal;
  const auto quotient = shape.exponent ? std::nullopt : exact_quotient(text, shape.point);
  number.decimal = quotient ? *quotient : decimal_value(text);
  if (!std::isfinite(number.decimal)) return false;
  if (!append_plain_decimal(out, text, shape)) common::append_double(out, number.decimal);
  return true;
}

}  // namespace collect_landings
