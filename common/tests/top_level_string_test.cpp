/*
 * Checks a reader that finds one string member at the top level of a JSON text and also reports
 * the kind of the root, the kind of the member and the deepest nesting. The value is a view,
 * either into the text or into the storage that the caller passes, so both must outlive it.
 */
#include "common/top_level_string.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(TopLevelString, TheLastMemberOfTheKeyAndItsValue) {
  const struct {
    std::string text;
    JsonKind root;
    std::optional<JsonKind> kind;
    std::string value;
    std::size_t deepest;
  } cases[] = {
      {R"({"d": "abc"})", JsonKind::object, JsonKind::string, "abc", 1},
      {R"({"d": "a\/b\u00e9"})", JsonKind::object, JsonKind::string, "a/bé", 1},
      {R"({"d": "first", "x": {"d": "nested"}, "d": "last"})", JsonKind::object, JsonKind::string,
       "last", 2},
      {R"({"d": "text", "d": 5})", JsonKind::object, JsonKind::number, "", 1},
      {R"({"d": [[{"d": "x"}]], "n": 12345678901234567890123})", JsonKind::object, JsonKind::array,
       "", 4},
      {R"({"other": "d"})", JsonKind::object, std::nullopt, "", 1},
      {R"(["d", "d"])", JsonKind::array, std::nullopt, "", 1},
      {R"("d")", JsonKind::string, std::nullopt, "", 0},
  };
  for (const auto& c : cases) {
    std::string storage;
    const auto read = read_top_level_string(c.text, "d", storage);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(read->root, c.root) << c.text;
    EXPECT_EQ(read->kind, c.kind) << c.text;
    EXPECT_EQ(read->value, c.value) << c.text;
    EXPECT_EQ(read->deepest, c.deepest) << c.text;
  }
  // A string without escapes is not copied.
  const std::string text = R"({"d": "plain"})";
  std::string storage;
  const auto read = read_top_level_string(text, "d", storage);
  ASSERT_TRUE(read.has_value());
  // Offset 7 is the p of "plain", just behind its opening quote.
  EXPECT_EQ(read->value.data(), text.data() + 7);
}

TEST(TopLevelString, LeavesToTheParserWhatItRefuses) {
  // The whole text is checked, also behind the wanted member: 1e400 in "n" spoils a good "d".
  const std::string cases[] = {
      R"({"d": "a", "n": 1e400})",  // a number the parser refuses
      R"({"d": "\ud800"})",         // a lone surrogate
      "{\"d\": \"\xC3\"}",          // invalid UTF-8
      R"({"d": "a"} x)",
      "\xEF\xBB\xBF{\"d\": \"a\"}",
      std::string("{\"d\": \"a\"}\0", 11),
      "",
  };
  for (const auto& text : cases) {
    std::string storage;
    EXPECT_FALSE(read_top_level_string(text, "d", storage).has_value()) << text;
  }
}

}  // namespace
}  // namespace common
