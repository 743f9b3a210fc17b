/*
 * Checks a reader that picks wanted members out of the top level of a JSON text, with parse_json
 * as the reference. For good texts the kind of the root and each member's kind, text and element
 * count must match the tree; for the refused ones the reader returns no value.
 */
#include "common/top_level_members.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json.h"

namespace common {
namespace {

JsonKind kind_of(const Json& value) {
  if (value.is_object()) return JsonKind::object;
  if (value.is_array()) return JsonKind::array;
  if (value.is_string()) return JsonKind::string;
  if (value.is_boolean()) return JsonKind::boolean;
  if (value.is_null()) return JsonKind::null;
  // Whatever is none of the kinds above counts as a number, so the order of the tests does not
  // matter but their completeness does.
  return JsonKind::number;
}

TEST(TopLevelMembers, TheWantedMembersAsTheParserReadsThem) {
  const std::string documents[] = {
      R"({"o": {"v": "v2", "s": 100}, "p": [1, [2, 3], {"a": [4]}], "m": null, "x": [5]})",
      R"({"p": 1, "t": {"m": "Baltic_Main"}, "p" :  [ 1, 2 ] })",
      R"({"o": "text", "t": -2.5e-3, "m": true, "p": {}})",
      "[1, 2]",
      R"(  "p"  )",
  };
  for (const std::string& document : documents) {
    const auto read = read_top_level_members(document, {"m", "o", "p", "t"});
    ASSERT_TRUE(read.has_value()) << document;
    const Json tree = parse_json(document);
    EXPECT_EQ(read->root, kind_of(tree)) << document;
    std::size_t present = 0;
    for (const char* key : {"m", "o", "p", "t"}) {
      const auto member = tree.is_object() ? tree.find(key) : tree.end();
      const TopLevelMember* got = read->find(key);
      if (member == tree.end()) {
        EXPECT_EQ(got, nullptr) << document << " " << key;
        continue;
      }
      ++present;
      ASSERT_NE(got, nullptr) << document << " " << key;
      EXPECT_EQ(got->kind, kind_of(*member)) << document << " " << key;
      // The member's text must be complete JSON by itself, so that a caller can parse just this
      // part.
      EXPECT_EQ(parse_json(got->text), *member) << document << " " << key;
      if (member->is_array()) {
        // Only direct elements count: [1, [2, 3], {"a": [4]}] has 3.
        EXPECT_EQ(got->elements, member->size()) << document << " " << key;
      }
    }
    // Unwanted members such as "x" must not show up, and a repeated key counts once.
    EXPECT_EQ(read->members.size(), present) << document;
  }
  // One object and three arrays make 4 levels.
  EXPECT_EQ(read_top_level_members(R"({"p": [[[1]]]})", {"p"})->deepest, 4u);
}

TEST(TopLevelMembers, LeavesToTheParserWhatItRefuses) {
  // The largest double is about 1.797e308, so -1.8e308 is just out of range.
  const std::string documents[] = {
      R"({"p": [1,]})",
      "{\"p\": \"\xFF\"}",
      R"({"p": "\udc00"})",
      R"({"p": [1e400]})",
      R"({"p": [-1.8e308]})",
      "{\"p\": [1" + std::string(308, '0') + "]}",
      std::string("{\"p\": 1}\0", 9),
      "\xEF\xBB\xBF{}",
      "",
  };
  for (const std::string& document : documents) {
    EXPECT_FALSE(read_top_level_members(document, {"p"}).has_value()) << document;
  }
  // Deep nesting is read: it is the caller's to judge.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  EXPECT_EQ(read_top_level_members(deep, {"p"})->deepest, 100u);
}

}  // namespace
}  // namespace common
