/*
 * Runs validate_schema on small JSON documents and compares either the scale, width and height it
 * returns or the class and exact text of its exception. with_scale and with_width vary one number
 * in an otherwise valid replay, and check runs each row of the case tables. The order of steps is
 * part of what is tested: required fields, version, p, conversion of the three numbers, then their
 * range.
 */
#include "collect_landings/replay_schema.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace collect_landings {
namespace {

// format stands for ReplayFormatError, validation for a ValidationError that is not a
// ReplayFormatError, and unexpected for ReplayValueError, which lies outside that hierarchy.
enum class Kind { ok, format, validation, unexpected };

struct SchemaCase {
  std::string document;
  Kind kind;
  std::string message;    // for failures
  ReplaySchema schema{};  // for Kind::ok
};

// The arguments are raw JSON text, so a string value must bring its own quotes.
std::string doc(const std::string& o, const std::string& t, const std::string& p = "[]") {
  return R"({"o": )" + o + R"(, "m": {}, "t": )" + t + R"(, "p": )" + p + "}";
}

// Version, width and height are valid here, so the outcome depends on s alone.
std::string with_scale(const std::string& s) {
  return doc(R"({"v": "v2", "s": )" + s + "}", R"({"w": 800, "h": 600})");
}
std::string with_width(const std::string& w) {
  return doc(R"({"v": "v2", "s": 100})", R"({"w": )" + w + R"(, "h": 600})");
}

const char* const RANGE = "좌표 배율 또는 지도 크기가 올바르지 않습니다.";

// Expects validate_schema to return or throw as the case says. The ReplayFormatError handler must
// come before the one for ValidationError, its base class, or format failures would be taken for
// validation. Parsing stays outside the try block so that a parser error is not counted as a
// schema failure.
void check(const SchemaCase& c) {
  SCOPED_TRACE(c.document);
  const common::Json document = common::parse_json(c.document);
  try {
    const ReplaySchema schema = validate_schema(document);
    ASSERT_EQ(c.kind, Kind::ok) << "accepted";
    EXPECT_EQ(schema.scale, c.schema.scale);
    EXPECT_EQ(schema.width, c.schema.width);
    EXPECT_EQ(schema.height, c.schema.height);
  } catch (const ReplayFormatError& e) {
    EXPECT_EQ(c.kind, Kind::format) << e.what();
    EXPECT_EQ(e.what(), c.message);
  } catch (const common::ValidationError& e) {
    EXPECT_EQ(c.kind, Kind::validation) << e.what();
    EXPECT_EQ(e.what(), c.message);
  } catch (const ReplayValueError& e) {
    EXPECT_EQ(c.kind, Kind::unexpected) << e.what();
    EXPECT_EQ(e.what(), c.message);
  }
}

// Missing fields are listed in sorted order and before types are looked at, so t as 1 and o as 2
// pass unmentioned while m and p are named. The rejected o is printed in Python style: single
// quotes, True and None.
TEST(ValidateSchema, ShapeFailuresInStepOrder) {
  const SchemaCase cases[] = {
      {"{}", Kind::format, "필수 최상위 필드 누락: ['m', 'o', 'p', 't']"},
      {R"({"t": 1, "o": 2})", Kind::format, "필수 최상위 필드 누락: ['m', 'p']"},
      {R"({"o": {}, "m": 0, "p": []})", Kind::format, "필수 최상위 필드 누락: ['t']"},
      {"[]", Kind::format, "압축 해제 결과의 최상위 값이 객체가 아닙니다."},
      {doc(R"({"v": "v1", "s": 100})", "{}"), Kind::format,
       "지원하지 않는 리플레이 버전: {'v': 'v1', 's': 100}"},
      {doc(R"({"s": 1.5, "x": [true, null]})", "{}"), Kind::format,
       "지원하지 않는 리플레이 버전: {'s': 1.5, 'x': [True, None]}"},
      {doc(R"("v2")", "{}"), Kind::format, "지원하지 않는 리플레이 버전: 'v2'"},
      {doc(R"({"v": "V2"})", "{}"), Kind::format, "지원하지 않는 리플레이 버전: {'v': 'V2'}"},
      {doc(R"({"v": "v2"})", "{}", "{}"), Kind::format, "p(플레이어)가 배열이 아닙니다."},
      // The version is judged before "p", and "p" before the numbers.
      {doc(R"({"v": 2})", "[]", "{}"), Kind::format, "지원하지 않는 리플레이 버전: {'v': 2}"},
      {doc(R"({"v": "v2", "s": null})", "[]", "{}"), Kind::format,
       "p(플레이어)가 배열이 아닙니다."},
  };
  for (const auto& c : cases) check(c);
}

TEST(ValidateSchema, NumberConversions) {
  const SchemaCase cases[] = {
      {with_scale("100"), Kind::ok, "", {100.0, 800, 600}},
      {with_scale("2.5"), Kind::ok, "", {2.5, 800, 600}},
      {with_scale("true"), Kind::ok, "", {1.0, 800, 600}},
      {with_scale(R"(" 41.5\n")"), Kind::ok, "", {41.5, 800, 600}},
      {with_scale(R"("\u3000+1_0.25e1 ")"), Kind::ok, "", {102.5, 800, 600}},
      {with_scale(R"(".5")"), Kind::ok, "", {0.5, 800, 600}},
      {with_scale(R"("7.")"), Kind::ok, "", {7.0, 800, 600}},
      {with_scale("123456789012345678901234567890"),
       Kind::ok,
       "",
       {1.2345678901234568e29, 800, 600}},
      {with_width("0.9e3"), Kind::ok, "", {100.0, 900, 600}},
      {with_width("1234.99"), Kind::ok, "", {100.0, 1234, 600}},
      {with_width(R"("  816000 ")"), Kind::ok, "", {100.0, 816000, 600}},
      {with_width(R"("+8_160")"), Kind::ok, "", {100.0, 8160, 600}},
      {with_width(R"("007")"), Kind::ok, "", {100.0, 7, 600}},
      {with_width("true"), Kind::ok, "", {100.0, 1, 600}},
      {with_width("9223372036854775807"), Kind::ok, "", {100.0, INT64_MAX, 600}},
  };
  for (const auto& c : cases) check(c);
}

// A width of 0.5 as a number converts to 0 and then fails the range, while the text "1.5" fails
// conversion. Likewise the scale text "1e400" gets as far as the range check, but "inf" is refused
// as text. null and containers give a ReplayValueError, as do widths above the int64 range. The
// last case quotes 100 of its 150 letters, then three dots.
TEST(ValidateSchema, RangeAndConversionFailures) {
  const SchemaCase cases[] = {
      {doc(R"({"v": "v2"})", "{}"), Kind::format, RANGE},  // absent members count as 0
      {with_width("0.5"), Kind::format, RANGE},            // truncates to 0
      {with_width("-0.5"), Kind::format, RANGE},
      {with_width("false"), Kind::format, RANGE},
      {with_width(R"("-3")"), Kind::format, RANGE},
      {with_scale("-1"), Kind::format, RANGE},
      {with_scale("0.0"), Kind::format, RANGE},
      {with_scale(R"("1e400")"), Kind::format, RANGE},  // beyond a double
      {with_scale(R"("1e-400")"), Kind::format, RANGE},
      {with_scale(R"("abc")"), Kind::validation, "could not convert string to float: 'abc'"},
      {with_scale(R"("inf")"), Kind::validation, "could not convert string to float: 'inf'"},
      {with_scale(R"("nan")"), Kind::validation, "could not convert string to float: 'nan'"},
      {with_scale(R"("")"), Kind::validation, "could not convert string to float: ''"},
      {with_scale(R"("1__0")"), Kind::validation, "could not convert string to float: '1__0'"},
      {with_scale(R"("0x10")"), Kind::validation, "could not convert string to float: '0x10'"},
      {with_width(R"("1.5")"), Kind::validation, "invalid literal for int() with base 10: '1.5'"},
      {with_width(R"("1_")"), Kind::validation, "invalid literal for int() with base 10: '1_'"},
      {with_width(R"(" ")"), Kind::validation, "invalid literal for int() with base 10: ' '"},
      {with_width(R"("１２")"), Kind::validation, "invalid literal for int() with base 10: '１２'"},
      {with_scale("null"), Kind::unexpected,
       "float() argument must be a string or a real number, not 'NoneType'"},
      {with_scale("[]"), Kind::unexpected,
       "float() argument must be a string or a real number, not 'list'"},
      {with_width("{}"), Kind::unexpected,
       "int() argument must be a string, a bytes-like object or a real number, not 'dict'"},
      {with_width("9223372036854775808"), Kind::unexpected,
       "number too large for an integer: 9223372036854775808"},
      {with_width("1e19"), Kind::unexpected, "number too large for an integer: 1e+19"},
      {with_width("123456789012345678901234567890"), Kind::unexpected,
       "number too large for an integer: 123456789012345678901234567890"},
      {with_width(R"("99999999999999999999")"), Kind::unexpected,
       "number too large for an integer: '99999999999999999999'"},
      {doc(R"({"v": "v2", "s": 1})", "[]"), Kind::unexpected, "'t' is not an object"},
      // Scale is converted first, so its failure wins over a bad "t".
      {doc(R"({"v": "v2", "s": "x"})", "[]"), Kind::validation,
       "could not convert string to float: 'x'"},
      // All three are converted before any is compared.
      {doc(R"({"v": "v2", "s": 0})", R"({"w": 1, "h": "x"})"), Kind::validation,
       "invalid literal for int() with base 10: 'x'"},
      {with_scale('"' + std::string(150, 'a') + '"'), Kind::validation,
       "could not convert string to float: '" + std::string(100, 'a') + "'..."},
  };
  for (const auto& c : cases) check(c);
}

TEST(ValidateSchema, WholeNumberBeyondADoubleIsUnexpectedForTheScale) {
  common::Json document = common::parse_json(with_scale("1"));
  // 1 and 400 zeros lie far beyond the largest double, about 1.8e308.
  const std::string digits = "1" + std::string(400, '0');
  document["o"]["s"] = common::make_big_integer(digits);
  try {
    validate_schema(document);
    ADD_FAILURE() << "accepted";
  } catch (const ReplayValueError& e) {
    // The 401 digits are quoted in full here, unlike the long text cut after 100 characters.
    EXPECT_EQ(e.what(), "int too large to convert to float: " + digits);
  }
}

// Code that catches ValidationError or IoError lets a ReplayValueError pass; the static_asserts
// turn a change of base class into a build error.
TEST(ValidateSchema, FailureKindsAreTheSharedOnes) {
  static_assert(std::is_base_of_v<common::ValidationError, ReplayFormatError>);
  static_assert(!std::is_base_of_v<common::ValidationError, ReplayValueError>);
  static_assert(!std::is_base_of_v<common::IoError, ReplayValueError>);
  // A ReplayFormatError is caught wherever validation errors are.
  EXPECT_THROW(validate_schema(common::parse_json("{}")), common::ValidationError);
}

}  // namespace
}  // namespace collect_landings
