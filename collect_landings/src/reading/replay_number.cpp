#include "reading/replay_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "collect_landings/replay_schema.h"
#include "common/python_notation.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace collect_landings {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Consumes digits with single underscores between them, appending the digits
// alone to `digits`. Returns false when there is no digit or an underscore is
// misplaced.
bool take_digits(std::string_view text, std::size_t& pos, std::string& digits) {
  if (pos >= text.size() || !is_digit(text[pos])) return false;
  while (pos < text.size()) {
    if (is_digit(text[pos])) {
      digits += text[pos++];
    } else if (text[pos] == '_' && pos + 1 < text.size() && is_digit(text[pos + 1])) {
      ++pos;
    } else {
      break;
    }
  }
  return true;
}

bool has_sign(std::string_view text, std::size_t pos) {
  return pos < text.size() && (text[pos] == '+' || text[pos] == '-');
}

// Passes over a leading sign; only a minus goes to `out`.
void take_sign(std::string_view text, std::size_t& pos, std::string& out) {
  if (!has_sign(text, pos)) return;
  if (text[pos] == '-') out += '-';
  ++pos;
}

// [sign] digits [. [digits]] | [sign] . digits, then [e [sign] digits]; the
// literal without underscores and without a plus sign, or empty when the text
// is no such literal. "inf" and "nan" are deliberately not numbers here.
std::string float_literal(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  take_sign(text, pos, out);
  const bool whole = take_digits(text, pos, out);
  if (pos < text.size() && text[pos] == '.') {
    out += text[pos++];
    const bool fraction = take_digits(text, pos, out);
    if (!whole && !fraction) return {};
  } else if (!whole) {
    return {};
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    out += text[pos++];
    if (has_sign(text, pos)) out += text[pos++];
    if (!take_digits(text, pos, out)) return {};
  }
  return pos == text.size() ? out : std::string();
}

// [sign] digits, underscores between digits allowed; empty when no match.
std::string integer_literal(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  take_sign(text, pos, out);
  if (!take_digits(text, pos, out) || pos != text.size()) return {};
  return out;
}

// The value as the converter quotes it; a long string is cut so that a
// hostile document cannot blow up the activity log.
std::string quoted(const common::Json& value) {
  constexpr std::size_t LIMIT = 100;
  if (!value.is_string()) return common::python_notation(value);
  const auto& text = value.get_ref<const std::string&>();
  if (common::count_code_points(text) <= LIMIT) return common::python_string_notation(text);
  return common::python_string_notation(common::truncate_code_points(text, LIMIT)) + "...";
}

const char* kind_name(const common::Json& value) {
  if (value.is_null()) return "NoneType";
  if (value.is_array()) return "list";
  return "dict";
}

[[noreturn]] void out_of_range(const common::Json& value) {
  throw ReplayValueError("number too large for an integer: " + quoted(value));
}

}  // namespace

double to_double(const common::Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  std::string literal;
  if (common::is_big_integer(value)) {
    literal = common::big_integer_text(value);
  } else if (value.is_string()) {
    literal = float_literal(common::strip_unicode_space(value.get_ref<const std::string&>()));
    if (literal.empty()) {
      throw common::ValidationError("could not convert string to float: " + quoted(value));
    }
  } else {
    throw ReplayValueError(
        std::string("float() argument must be a string or a real number, not '") +
        kind_name(value) + "'");
  }
  double result = 0;
  const auto [end, error] =
      std::from_chars(literal.data(), literal.data() + literal.size(), result);
  if (error != std::errc::result_out_of_range) return result;
  if (common::is_big_integer(value)) {
    throw ReplayValueError("int too large to convert to float: " + quoted(value));
  }
  return std::numeric_limits<double>::quiet_NaN();
}

std::int64_t to_int64(const common::Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      out_of_range(value);
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_float()) {
    // Truncation toward zero; the bounds are exact powers of two.
    const double number = std::trunc(value.get<double>());
    if (!(number >= -0x1p63 && number < 0x1p63)) out_of_range(value);
    return static_cast<std::int64_t>(number);
  }
  if (common::is_big_integer(value)) out_of_range(value);
  if (!value.is_string()) {
    throw ReplayValueError(
        std::string(
            "int() argument must be a string, a bytes-like object or a real number, not '") +
        kind_name(value) + "'");
  }
  const std::string literal =
      integer_literal(common::strip_unicode_space(value.get_ref<const std::string&>()));
  if (literal.empty()) {
    throw common::ValidationError("invalid literal for int() with base 10: " + quoted(value));
  }
  std::int64_t result = 0;
  const auto [end, error] =
      std::from_chars(literal.data(), literal.data() + literal.size(), result);
  if (error == std::errc::result_out_of_range) out_of_range(value);
  return result;
}

}  // namespace collect_landings
