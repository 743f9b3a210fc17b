/*
 * Decides whether a start time is a valid ISO-8601 date-time and whether it carries an offset.
 * normalise_start_time first rewrites a capital Z as a numeric offset; parse_iso_datetime then
 * reads the result from left to right. The parse functions share one Cursor, each continuing where
 * the last one stopped, so their order follows the order of the text. Any failure makes the whole
 * text invalid, so the cursor is never rewound.
 */
#include "iso_datetime.h"

#include <cstddef>
#include <optional>

#include "common/utf8.h"

namespace collector_metadata {
namespace {

constexpr std::string_view UTC_OFFSET = "+00:00";
constexpr std::size_t FRACTION_DIGITS = 6;
constexpr long long DAY_MICROSECONDS = 86'400LL * 1'000'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a fixed number of ASCII digits, moving the cursor past them.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  std::optional<int> digits(std::size_t count) {
    // pos_ never passes the end, so this subtraction cannot wrap below zero. On failure the cursor
    // stays where it was.
    if (text_.size() - pos_ < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (!is_digit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return value;
  }

  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Skips one whole code point of valid UTF-8 (the date/time separator may
  // be any character).
  bool skip_code_point() {
    if (at_end()) return false;
    std::size_t length = 0;
    common::decode_utf8_at(text_, pos_, length);
    pos_ += length;
    return true;
  }

  // Length of the run of ASCII digits at the cursor.
  std::size_t digit_run() const {
    std::size_t n = 0;
    while (pos_ + n < text_.size() && is_digit(text_[pos_ + n])) ++n;
    return n;
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table. February has 29 days in 2024 and 2000 but
// 28 in 1900.
int days_in_month(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

bool parse_date(Cursor& in) {
  const auto year = in.digits(4);
  if (!year || !in.take('-')) return false;
  const auto month = in.digits(2);
  if (!month || !in.take('-')) return false;
  const auto day = in.digits(2);
  if (!day) return false;
  // The month range is tested before days_in_month is called, and && stops there when it fails.
  return *year >= 1 && *month >= 1 && *month <= 12 && *day >= 1 &&
         *day <= days_in_month(*year, *month);
}

// "." followed by exactly three or six digits.
bool parse_time_fraction(Cursor& in) {
  const std::size_t run = in.digit_run();
  if (run != 3 && run != 6) return false;
  return in.digits(run).has_value();
}

// Each part after the hour is optional, but a separator commits to the next part: "12" and "12:30"
// pass, "12:" fails. Text left after the time is judged by the caller.
bool parse_time(Cursor& in) {
  const auto hour = in.digits(2);
  if (!hour || *hour > 23) return false;
  if (!in.take(':')) return true;
  const auto minute = in.digits(2);
  if (!minute || *minute > 59) return false;
  if (!in.take(':')) return true;
  const auto second = in.digits(2);
  if (!second || *second > 59) return false;
  if (!in.take('.')) return true;
  return parse_time_fraction(in);
}

bool parse_offset(Cursor& in) {
  const auto hours = in.digits(2);
  if (!hours || !in.take(':')) return false;
  const auto minutes = in.digits(2);
  if (!minutes) return false;
  // +09:00 gives 32,400,000,000 microseconds, too large for 32 bits, hence the long long factor.
  long long microseconds = (*hours * 60LL + *minutes) * 60 * 1'000'000;
  if (in.take(':')) {
    const auto seconds = in.digits(2);
    if (!seconds) return false;
    microseconds += *seconds * 1'000'000LL;
    if (in.take('.')) {
      const auto fraction = in.digits(FRACTION_DIGITS);
      if (!fraction) return false;
      microseconds += *fraction;
    }
  }
  // The limit is exclusive: 23:59:59.999999 passes and 24:00 fails.
  return microseconds < DAY_MICROSECONDS;
}

}  // namespace

std::string normalise_start_time(std::string_view trimmed) {
  std::string copy(trimmed);
  if (copy.size() >= 3 && copy.back() == 'Z') {
    // Walks back from the final Z to the start of the digits before it; only digits that follow a
    // "." are treated as a fraction.
    std::size_t first_digit = copy.size() - 1;
    while (first_digit > 0 && is_digit(copy[first_digit - 1])) --first_digit;
    const std::size_t count = copy.size() - 1 - first_digit;
    if (count > 0 && first_digit > 0 && copy[first_digit - 1] == '.') {
      std::string fraction = copy.substr(first_digit, count);
      // Pads or cuts to six digits, because parse_time_fraction takes only three or six: ".5Z"
      // becomes ".500000+00:00" and ".1234567Z" becomes ".123456+00:00".
      fraction.resize(FRACTION_DIGITS, '0');
      copy = copy.substr(0, first_digit) + fraction + std::string(UTC_OFFSET);
    }
  }
  std::string result;
  for (char c : copy) {
    // Handles a final Z without a fraction, such as "12:30:45Z", and any Z elsewhere in the text.
    if (c == 'Z') {
      result += UTC_OFFSET;
    } else {
      result += c;
    }
  }
  return result;
}

IsoParse parse_iso_datetime(std::string_view text) {
  Cursor in(text);
  if (!parse_date(in)) return IsoParse::invalid;
  if (in.at_end()) return IsoParse::without_offset;
  // A separator must be followed by a time, so a date ending in "T" is invalid, while the bare
  // date was accepted above as having no offset.
  if (!in.skip_code_point() || !parse_time(in)) return IsoParse::invalid;
  if (in.at_end()) return IsoParse::without_offset;
  const char sign = in.peek();
  if ((sign != '+' && sign != '-') || !in.take(sign)) return IsoParse::invalid;
  // Anything left after the offset makes the text invalid.
  if (!parse_offset(in) || !in.at_end()) return IsoParse::invalid;
  return IsoParse::with_offset;
}

}  // namespace collector_metadata
