#include "reading/decoded_document.h"

#include <gtest/gtest.h>

#include "common/json_write.h"
#include "replay_fixtures.h"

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

struct Read {
  std::optional<ReplayDocument> document;
  std::string text;
  std::size_t pieces = 0;
};

Read read(const std::string& document) {
  Read result;
  const std::string compressed = testing::gzip_bytes(document);
  result.document = read_replay_document(compressed, [&](std::string_view piece) {
    result.text += piece;
    ++result.pieces;
  });
  return result;
}

TEST(DecodedDocument, SameDocumentAndBytesAsTheParsedTree) {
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
      // Position arrays with every kind of element, and places that only
      // look like them.
      R"({"p": [{"p": {"t": [1.5, -0, 2, 18446744073709551616, 1e-400], "x": [1, null, true],
                       "y": [[1, {"a": [2]}], {"b": 3}, "4", -0.0], "z": [5]},
                 "i": {"n": "a"}},
                7, [], {"p": [1, 2]}, {"p": {"t": 3, "x": {"y": [1]}}},
                {"q": {"t": [1]}, "p": {"t": []}}],
          "t": {"p": {"t": [9]}}, "o": {"p": [{"p": {"t": [8]}}]}})",
      R"([{"p": [{"p": {"t": [1]}}]}])",
  };
  for (const char* document : cases) {
    const Read got = read(document);
    ASSERT_TRUE(got.document.has_value()) << document;
    const common::Json tree = common::parse_json(document);
    const ReplayDocument expected(tree);
    EXPECT_EQ(*got.document, expected) << document;
    EXPECT_TRUE(same_kinds(got.document->tree(), expected.tree())) << document;
    EXPECT_EQ(got.text, common::to_file_text(tree, common::LineEnd::crlf)) << document;
  }
}

TEST(DecodedDocument, TakesThePositionArraysAside) {
  const Read got = read(R"({"p": [{"p": {"t": [1, 2.5], "x": [3, "a"], "y": [4, 5]}}, 6]})");
  ASSERT_TRUE(got.document.has_value());
  EXPECT_EQ(got.document->tree(),
            common::parse_json(R"({"p": [{"p": {"t": [], "x": [], "y": []}}, 6]})"));
  const PositionColumns& first = got.document->positions(0);
  EXPECT_EQ(first.t, (NumberColumn{{1.0, 2.5}, 2}));
  EXPECT_EQ(first.x, (NumberColumn{{3.0, 0.0}, 1}));
  EXPECT_EQ(got.document->positions(1), PositionColumns{});
  EXPECT_EQ(got.document->positions(2), PositionColumns{});
}

TEST(DecodedDocument, HandsTheTextOnInPieces) {
  std::string document = "[";
  for (int i = 0; i < 200'000; ++i) document += "1.25,";
  document += "0";
  // A string and a key longer than a piece of the text, escaped longer still
  // than a piece of the file text.
  const std::string controls(400'000, '\x01');
  document += ", {" + common::quote_json_string(controls) + ": " +
              common::quote_json_string(controls + "\"" + controls) + "}]";
  const Read got = read(document);
  ASSERT_TRUE(got.document.has_value());
  EXPECT_GT(got.pieces, 1u);
  EXPECT_EQ(got.text, common::to_file_text(common::parse_json(document), common::LineEnd::crlf));
}

TEST(DecodedDocument, LeavesToTheParserWhatItDoesNotReproduce) {
  const std::string cases[] = {
      R"({"a": 1, "b": 2, "a": 3})",  // the tree keeps the first place, the last value
      R"({"p": [{"p": {"t": [{"a": 1, "a": 2}]}}]})",
      "[1e400]",  // refused by the tree's parser
      "[-1" + std::string(400, '0') + "]",
      R"({"p": [{"p": {"x": [-1e400]}}]})",
      R"(["\udc00"])",  // a lone surrogate, refused as well
      R"({"a": 1} x)",
      "[1,]",
      "\xEF\xBB\xBF{}",
      std::string("[\"\xC3\"]"),  // invalid UTF-8
      std::string("[1]\0", 4),
      "",
      std::string(65, '[') + std::string(65, ']'),  // nested deeper than the parser allows
  };
  for (const auto& document : cases) {
    EXPECT_FALSE(read(document).document.has_value()) << document;
  }
  EXPECT_TRUE(read(std::string(64, '[') + std::string(64, ']')).document.has_value());
  // A gzip stream that cannot be inflated whole.
  const std::string compressed = testing::gzip_bytes(R"({"o": {"v": "v2"}, "p": [1, 2, 3]})");
  std::string bad_crc = compressed;
  bad_crc[bad_crc.size() - 8] ^= 1;
  for (const std::string& stream : {compressed.substr(0, compressed.size() - 4), bad_crc,
                                    compressed + "junk", std::string("not gzip")}) {
    EXPECT_FALSE(read_replay_document(stream, [](std::string_view) {}).has_value());
  }
  // A key repeated among many members, and many distinct members.
  std::string many = "{";
  for (int i = 0; i < 100; ++i)
    many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  EXPECT_TRUE(read(many + "\"last\": 0}").document.has_value());
  EXPECT_FALSE(read(many + "\"k3\": 0}").document.has_value());
}

TEST(ReplayStream, TheSameDocumentWithinTheLimitOfItsText) {
  std::string long_text = R"({"p": [{"p": {"t": [)";
  for (int i = 0; i < 200'000; ++i) long_text += "1.25,";
  long_text += R"(0], "x": [1], "y": [2]}}], "o": {"v": "v2"}})";
  for (const std::string& document :
       {std::string(R"({"p": [{"p": {"t": [1, 2.5], "x": [3, "a"], "y": [4, 5]}}, 6]})"),
        long_text}) {
    const std::string compressed = testing::gzip_bytes(document);
    const auto whole = read_replay_stream(compressed, document.size());
    ASSERT_TRUE(whole.has_value()) << document.size();
    EXPECT_EQ(*whole, ReplayDocument(common::parse_json(document)));
    EXPECT_FALSE(read_replay_stream(compressed, document.size() - 1).has_value())
        << "one byte over the limit, " << document.size();
  }
  // What the one pass leaves to the long way.
  const std::string compressed = testing::gzip_bytes(R"({"o": {"v": "v2"}, "p": [1, 2, 3]})");
  for (const std::string& stream :
       {testing::gzip_bytes(R"({"a": 1, "a": 2})"), testing::gzip_bytes("\xEF\xBB\xBF{}"),
        compressed.substr(0, compressed.size() - 4), std::string("not gzip")}) {
    EXPECT_FALSE(read_replay_stream(stream, 1000).has_value());
  }
}

}  // namespace
}  // namespace collect_landings
