#include "collect_landings/replay_schema.h"

#include <cmath>
#include <string>

#include "common/python_notation.h"
#include "reading/replay_number.h"

namespace collect_landings {
namespace {

// In code-point order, the order the missing-keys message lists them in.
constexpr const char* REQUIRED_KEYS[] = {"m", "o", "p", "t"};

const common::Json& member_or_zero(const common::Json& object, const char* key) {
  static const common::Json ZERO = 0;
  const auto it = object.find(key);
  return it == object.end() ? ZERO : *it;
}

}  // namespace

ReplaySchema validate_schema(const common::Json& document) {
  if (!document.is_object())
    throw ReplayFormatError("압축 해제 결과의 최상위 값이 객체가 아닙니다.");

  std::string missing;
  for (const char* key : REQUIRED_KEYS) {
    if (document.contains(key)) continue;
    missing += missing.empty() ? "'" : ", '";
    missing += key;
    missing += "'";
  }
  if (!missing.empty()) throw ReplayFormatError("필수 최상위 필드 누락: [" + missing + "]");

  const common::Json& options = document["o"];
  const bool v2 = options.is_object() && options.contains("v") && options["v"] == "v2";
  if (!v2)
    throw ReplayFormatError("지원하지 않는 리플레이 버전: " + common::python_notation(options));

  if (!document["p"].is_array()) throw ReplayFormatError("p(플레이어)가 배열이 아닙니다.");

  // All three are converted before any is judged.
  ReplaySchema schema{};
  schema.scale = to_double(member_or_zero(options, "s"));
  const common::Json& match = document["t"];
  if (!match.is_object()) throw ReplayValueError("'t' is not an object");
  schema.width = to_int64(member_or_zero(match, "w"));
  schema.height = to_int64(member_or_zero(match, "h"));

  // A non-finite scale (a string literal beyond the range of a double) is
  // no scale either.
  if (!(schema.scale > 0) || !std::isfinite(schema.scale) || schema.width <= 0 ||
      schema.height <= 0) {
    throw ReplayFormatError("좌표 배율 또는 지도 크기가 올바르지 않습니다.");
  }
  return schema;
}

}  // namespace collect_landings
