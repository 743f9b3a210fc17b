#include "http/query_string.h"

#include <gtest/gtest.h>

namespace replay_collector {
namespace {

TEST(QueryString, FirstPresentValueDecoded) {
  struct Case {
    const char* query;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"ticket=abc", "abc"},
      {"ticket=&ticket=second", "second"},  // empty value counts as absent
      {"ticket&ticket=x", "x"},             // a pair without "=" too
      {"ticket=one&ticket=two", "one"},     // first value counts
      {"t%69cket=a+b%20c", "a b c"},        // names are decoded as well
      {"ticket=%FF", "\xEF\xBF\xBD"},       // invalid UTF-8 becomes U+FFFD
      {"ticket=%zz%4", "%zz%4"},            // broken escapes stay as typed
      {"other=1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(query_value(c.query, "ticket"), c.expected) << c.query;
  EXPECT_EQ(query_text("x=1", "ticket"), "");
}

}  // namespace
}  // namespace replay_collector
