#include "decoded_document.h"

#include <gtest/gtest.h>

#include "common/json_write.h"

namespace collect_landings {
namespace {

// Equality of JSON values holds across number kinds; the analysis may not.
bool same_kinds(const common::Json& a, const common::Json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (!a.is_structured()) return true;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (!same_kinds(*i, *j)) return false;
  }
  return true;
}

TEST(DecodedDocument, SameTreeAndBytesAsTheParsedTree) {
  const char* cases[] = {
      R"({"o": {"v": "v2", "s": 2.5}, "p": [], "t": {}, "m": [[], {}, [1, [2, {"a": null}]]]})",
      R"({"b": true, "f": false, "n": null, "s": "\"\\\/\b\f\n\r\t\u0001\u001f\u007f 한글 😀 \ud83d\ude00"})",
      R"({"k\n\u00e9": 1, "": ""})",
      // Integers: kept within 64 bits (-0 reads as 0), digits as read beyond.
      R"([0, -0, 7, -7, 9223372036854775807, -9223372036854775808, 18446744073709551615,
          18446744073709551616, -9223372036854775809, 123456789012345678901234567890])",
      // Decimals in the fixed form and in the exponent form.
      R"([0.0, -0.0, 0.5, -12.50, 100.0, 0.0001, 0.00001, 0.000123456789012345,
          123456789012345.0, 1234567890123456.0, 1e16, 1E2, 2.5e-3, -1.5e+300, 1e-400,
          0.1000000000000001, 3.14159265358979323846, 99999999999999999.5])",
      R"("just text")",
      "  [1,2]  ",
      "42",
  };
  for (const char* document : cases) {
    const auto decoded = read_decoded_document(document);
    ASSERT_TRUE(decoded.has_value()) << document;
    const common::Json tree = common::parse_json(document);
    EXPECT_EQ(decoded->tree, tree) << document;
    EXPECT_TRUE(same_kinds(decoded->tree, tree)) << document;
    EXPECT_EQ(decoded->file_text, common::to_file_text(tree, common::LineEnd::crlf)) << document;
  }
}

TEST(DecodedDocument, LeavesToTheParserWhatItDoesNotReproduce) {
  const std::string cases[] = {
      R"({"a": 1, "b": 2, "a": 3})",  // the tree keeps the first place, the last value
      "[1e400]",                      // refused by the tree's parser
      R"(["\udc00"])",                // a lone surrogate, refused as well
      R"({"a": 1} x)",
      "[1,]",
      "\xEF\xBB\xBF{}",
      std::string("[\"\xC3\"]"),  // invalid UTF-8
      std::string("[1]\0", 4),
      "",
  };
  for (const auto& document : cases) {
    EXPECT_FALSE(read_decoded_document(document).has_value()) << document;
  }
  // A key repeated among many members, and many distinct members.
  std::string many = "{";
  for (int i = 0; i < 100; ++i)
    many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  EXPECT_TRUE(read_decoded_document(many + "\"last\": 0}").has_value());
  EXPECT_FALSE(read_decoded_document(many + "\"k3\": 0}").has_value());
}

}  // namespace
}  // namespace collect_landings
