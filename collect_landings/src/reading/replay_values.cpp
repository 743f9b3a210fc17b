/*
 * Converts single JSON values of a replay into checked numbers, text and nested containers. Times
 * go from number_value through truncated_whole to whole_seconds, which turns an empty result into
 * an exception. Coordinates are rounded by round_half_even before whole_centimetres casts them.
 */
#include "reading/replay_values.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "collect_landings/replay_schema.h"
#include "common/json_write.h"

namespace collect_landings {
namespace {

using common::Json;

constexpr double MAX_WHOLE = 9007199254740992.0;  // 2^53

// The result refers into `object` or to `empty`, so it must not outlive either; the callers pass a
// static `empty` for that reason.
const Json& optional_member(const Json& object, const char* key, Json::value_t kind,
                            const Json& empty, std::string_view what) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return empty;
  if (it->type() != kind) throw ReplayFormatError(std::string(what) + " 형식이 올바르지 않습니다.");
  return *it;
}

}  // namespace

const Json& optional_object(const Json& object, const char* key, std::string_view what) {
  static const Json empty = Json::object();
  return optional_member(object, key, Json::value_t::object, empty, what);
}

const Json& optional_array(const Json& object, const char* key, std::string_view what) {
  static const Json empty = Json::array();
  return optional_member(object, key, Json::value_t::array, empty, what);
}

double number_value(const Json& value, std::string_view what) {
  // Digits beyond the range of a double become infinity here, which truncated_whole then rejects.
  if (common::is_big_integer(value))
    return std::strtod(common::big_integer_text(value).c_str(), nullptr);
  if (!value.is_number())
    throw ReplayFormatError(std::string(what) + "에 숫자가 아닌 값이 있습니다.");
  return value.get<double>();
}

std::optional<std::int64_t> truncated_whole(const Json& value) {
  // Tested first so that text or null gives an empty result, not the exception of number_value.
  if (!common::is_number(value)) return std::nullopt;
  return truncated_whole(number_value(value, ""));
}

std::optional<std::int64_t> truncated_whole(double value) {
  const double whole = std::trunc(value);
  // The negated comparison also rejects NaN, for which <= is false.
  if (!(std::fabs(whole) <= MAX_WHOLE)) return std::nullopt;
  // Whole numbers up to 2^53 pass through the double exactly.
  return static_cast<std::int64_t>(whole);
}

std::int64_t whole_seconds(const Json& value, std::string_view what) {
  if (const auto seconds = truncated_whole(value)) return *seconds;
  throw ReplayFormatError(std::string(what) + "의 시간 값이 올바르지 않습니다.");
}

// 2.5 gives 2 and 3.5 gives 4; -0.4 rounds to -0.0, which adding 0.0 turns into 0.0.
double round_half_even(double value) {
  // nearbyint follows the default rounding mode: to nearest, ties to even.
  return std::nearbyint(value) + 0.0;
}

std::int64_t whole_centimetres(double rounded) {
  constexpr double limit = 9223372036854775808.0;  // 2^63
  // The bounds are uneven because -2^63 fits the integer and 2^63 does not. NaN fails both
  // comparisons, and the cast below would be undefined for it.
  if (!(rounded >= -limit && rounded < limit)) {
    throw ReplayFormatError("좌표 값이 너무 큽니다.");
  }
  return static_cast<std::int64_t>(rounded);
}

std::string value_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  if (value.is_number_float()) return common::format_double(value.get<double>());
  return common::to_compact(value);
}

std::string map_id_text(const Json& replay) {
  const Json& match = replay.at("t");
  // A null `m` is still found, so it gives "" and not "unknown".
  const auto it = match.find("m");
  return it == match.end() ? "unknown" : value_text(*it);
}

}  // namespace collect_landings
