/*
 * Holds the rules that turn loose JSON values into checked ones: bounded text, a rank, and whole
 * points. A value that breaks a rule throws a ValidationError through refuse(), while the rank and
 * points rules let null through as null.
 */
#include "collector_metadata/value_rules.h"

#include <cmath>
#include <cstdint>

#include "common/errors.h"
#include "common/json_truth.h"
#include "common/unicode.h"
#include "common/utf8.h"
#include "messages.h"

namespace collector_metadata {
namespace {

constexpr std::size_t TIER_MAXIMUM = 32;
constexpr std::size_t SUB_TIER_MAXIMUM = 12;
constexpr double POINTS_MAXIMUM = 1'000'000;

bool has_control_character(const std::string& value) {
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

[[noreturn]] void refuse(std::string_view message) {
  throw common::ValidationError(std::string(message));
}

// A sub-tier may arrive as a number ("3"); other kinds keep their JSON value
// and are then refused by the text rule.
common::Json sub_tier_text_form(const common::Json& value) {
  // Unsigned is asked first because is_number_integer() also holds for unsigned numbers, and a
  // large one would not fit std::int64_t.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (common::is_big_integer(value)) return common::big_integer_text(value);
  return value;
}

}  // namespace

const common::Json& member(const common::Json& object, const std::string& key) {
  // Static, so the returned reference stays valid after the call. A found member is a reference
  // into object, which must outlive its use.
  static const common::Json null_value;
  if (!object.is_object()) return null_value;
  auto found = object.find(key);
  return found == object.end() ? null_value : *found;
}

bool is_empty(const common::Json& value) { return !common::is_truthy(value); }

std::string text(const common::Json& value, std::size_t maximum) {
  if (!value.is_string()) refuse(messages::TEXT);
  const auto& raw = value.get_ref<const std::string&>();
  // Runs before trimming, so "name\n" is refused while " name " becomes "name".
  if (has_control_character(raw) || !common::is_valid_utf8(raw)) refuse(messages::TEXT);
  std::string trimmed = common::strip_unicode_space(raw);
  // The limit counts code points, not bytes: 64 Hangul syllables take 192 bytes but count as 64.
  if (trimmed.empty() || common::count_code_points(trimmed) > maximum) refuse(messages::TEXT);
  return trimmed;
}

common::Json rank(const common::Json& value) {
  if (value.is_null()) return nullptr;
  if (!value.is_object()) refuse(messages::RANK);
  const auto& tier = member(value, "tier");
  // Without a tier the whole rank is null, and a subTier beside it is neither checked nor kept.
  if (is_empty(tier)) return nullptr;
  common::Json result = common::Json::object();
  result["tier"] = text(tier, TIER_MAXIMUM);
  const auto& sub_tier = member(value, "subTier");
  result["subTier"] = sub_tier.is_null()
                          ? common::Json()
                          : common::Json(text(sub_tier_text_form(sub_tier), SUB_TIER_MAXIMUM));
  return result;
}

common::Json points(const common::Json& value) {
  if (value.is_null()) return nullptr;
  if (value.is_number_unsigned()) {
    // A value above the limit leaves this branch without returning and reaches the refusal at the
    // end, as booleans and text do.
    if (value.get<std::uint64_t>() <= POINTS_MAXIMUM) return value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    const auto whole = value.get<std::int64_t>();
    if (whole >= 0 && whole <= POINTS_MAXIMUM) return whole;
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // 1500.0 passes as 1500 and 1500.5 is refused. The range test comes before the cast, which is
    // undefined for a double that std::int64_t cannot hold.
    if (std::isfinite(number) && std::floor(number) == number && number >= 0 &&
        number <= POINTS_MAXIMUM) {
      return static_cast<std::int64_t>(number);
    }
  }
  refuse(messages::POINTS);
}

}  // namespace collector_metadata
