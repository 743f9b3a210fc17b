/*
 * Checks that python_notation writes a parsed JSON value as Python's repr() would, with the
 * members in the order of the text.
 */
#include "common/python_notation.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(PythonNotation, WritesParsedValuesAsPythonShowsThem) {
  const struct {
    const char* json;
    const char* notation;
  } cases[] = {
      {R"({"v": "v1", "s": 100})", "{'v': 'v1', 's': 100}"},
      {R"({"s": 1, "v": null, "x": [true, false, -3]})",
       "{'s': 1, 'v': None, 'x': [True, False, -3]}"},
      {"{}", "{}"},
      {"[]", "[]"},
      {R"([1.5, 1e16, 0.00001, 100.0, -0.0])", "[1.5, 1e+16, 1e-05, 100.0, -0.0]"},
      {"18446744073709551615", "18446744073709551615"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {R"("it's")", R"("it's")"},
      {R"("say \"hi\"")", R"('say "hi"')"},
      {R"("both ' and \"")", R"('both \' and "')"},
      {R"("back\\slash")", R"('back\\slash')"},
      {R"("tab\tline\ncr\r")", R"('tab\tline\ncr\r')"},
      {R"("\u0000\u001f\u007f\u0085\u00a0")", R"('\x00\x1f\x7f\x85\xa0')"},
      {R"("\u200b\u2028\u3000")", R"('\u200b\u2028\u3000')"},
      {R"("\udb80\udc00")", R"('\U000f0000')"},  // private use beyond U+FFFF
      {R"("한글 é 😀")", "'한글 é 😀'"},
  };
  for (const auto& c : cases) EXPECT_EQ(python_notation(parse_json(c.json)), c.notation) << c.json;
}

}  // namespace
}  // namespace common
