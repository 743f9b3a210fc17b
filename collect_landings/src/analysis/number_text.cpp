#include "analysis/number_text.h"

#include <charconv>

namespace collect_landings {
namespace {

// to_chars is exact, rounds ties to even and ignores the locale, whatever
// the platform's printf does.
std::string chars(double value, std::chars_format format, int precision) {
  char text[400];  // the largest double has 309 digits
  const auto result = std::to_chars(text, text + sizeof text, value, format, precision);
  return std::string(text, result.ptr);
}

}  // namespace

std::string whole_number_text(double whole) { return chars(whole, std::chars_format::fixed, 0); }

std::string general_number_text(double value) {
  return chars(value, std::chars_format::general, 6);
}

std::string fixed_number_text(double value, int decimals) {
  return chars(value, std::chars_format::fixed, decimals);
}

}  // namespace collect_landings
