/*
 * Checks how deep parse_json lets arrays and objects nest, and which message a refusal carries.
 * Two helpers build texts of an exact depth, and expect_too_deep accepts only the depth message,
 * so another parse failure cannot pass for it. The limit is tried from both sides, then far beyond
 * it on a small stack.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/json_write.h"
#include "small_stack.h"

namespace common {
namespace {

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

std::string nested_objects(std::size_t depth) {
  // Depth 2 gives {"k": {"k": 1}}; the innermost number adds no level.
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"k\": ";
  text += "1";
  return text + std::string(depth, '}');
}

void expect_too_deep(const std::string& text) {
  try {
    parse_json(text);
    ADD_FAILURE() << "parsed " << text.substr(0, 40);
  } catch (const ValidationError& e) {
    EXPECT_EQ(e.what(), std::string(JSON_TOO_DEEP));
  }
}

TEST(JsonDepth, NestingUpToTheLimitIsRead) {
  EXPECT_TRUE(parse_json(nested_arrays(MAX_JSON_DEPTH)).is_array());
  EXPECT_TRUE(parse_json(nested_objects(MAX_JSON_DEPTH)).is_object());
  // Depth is counted per branch: siblings each as deep as allowed.
  const std::string deep = nested_arrays(MAX_JSON_DEPTH - 1);
  EXPECT_EQ(parse_json("[" + deep + ", " + deep + "]").size(), 2u);
}

TEST(JsonDepth, OneLevelMoreIsAParseFailure) {
  expect_too_deep(nested_arrays(MAX_JSON_DEPTH + 1));
  expect_too_deep(nested_objects(MAX_JSON_DEPTH + 1));
  // Object, array and object add three levels to the arrays inside, which alone would be allowed,
  // so both kinds must share one count.
  expect_too_deep("{\"a\": [{\"b\": " + nested_arrays(MAX_JSON_DEPTH - 1) + "}]}");
  // Deeper than allowed even though the text breaks off later.
  expect_too_deep(std::string(MAX_JSON_DEPTH + 1, '['));
}

TEST(JsonDepth, HostileNestingIsRefusedOnAWindowsSizedStack) {
  test_support::run_with_stack([] {
    // The refusal has to come before the nesting can use up the stack, while a value at the limit
    // must leave room for copying, comparing and writing.
    expect_too_deep(nested_arrays(1'000'000));
    expect_too_deep(nested_objects(200'000));
    // What the system does with a value it read: copy it, write it, compare it.
    const Json deepest = parse_json(nested_objects(MAX_JSON_DEPTH));
    const Json copy = deepest;
    EXPECT_EQ(copy, deepest);
    EXPECT_EQ(parse_json(to_compact(copy)), deepest);
    EXPECT_EQ(parse_json(to_file_text(copy)), deepest);
  });
}

TEST(JsonDepth, OtherFailuresKeepTheParsersMessage) {
  try {
    parse_json("[1, ");
    FAIL();
  } catch (const ValidationError& e) {
    EXPECT_NE(std::string(e.what()).find("parse error"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace common
