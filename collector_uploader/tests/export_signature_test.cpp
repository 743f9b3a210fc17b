/*
 * Pins down the canonical text behind an export's signature. canonical_export_text parses the
 * export, drops the collection timestamps, sorts the keys and writes compact ASCII JSON, and
 * export_signature is the SHA-256 of that text in hex. Canonical texts are compared literally and
 * signatures mainly with each other, because equal signatures are what makes two exports count as
 * the same content.
 */
#include "collector_uploader/export_signature.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "platform/crypto.h"

namespace collector_uploader {
namespace {

TEST(ExportSignature, ExampleExportCanonicalText) {
  // The input differs from its canonical form in each way that must not matter: CRLF and indents,
  // b before a, a raw Korean letter, and two timestamps in the metadata row.
  const std::string exported =
      "{\r\n  \"b\": 1,\r\n  \"a\": \"가\",\r\n  \"collectorMetadata\": [\r\n    {\r\n"
      "      \"nickname\": \"x\",\r\n      \"collected_at\": \"2024-05-01T10:00:00+00:00\",\r\n"
      "      \"rank_status\": \"recorded\",\r\n"
      "      \"last_collected_at\": \"2024-05-02T10:00:00+00:00\"\r\n    }\r\n  ]\r\n}";
  const std::string canonical =
      R"({"a":"\uac00","b":1,"collectorMetadata":[{"nickname":"x","rank_status":"recorded"}]})";
  EXPECT_EQ(canonical_export_text(exported), canonical);
  EXPECT_EQ(export_signature(exported), platform::sha256_hex(canonical));
  // A leading byte order mark is skipped, so it does not change the signature.
  EXPECT_EQ(export_signature("\xEF\xBB\xBF" + exported), export_signature(exported));
}

// The number cases show that a fraction never turns into an integer: 1.0 stays 1.0 and 2E3 becomes
// 2000.0. Exponents get a sign and at least two digits, so 1e-5 becomes 1e-05. Sorting by code
// point puts capitals first, hence Z before collectorMetadata.
TEST(ExportSignature, ExactNumbersEscapesAndNesting) {
  const std::pair<const char*, const char*> cases[] = {
      // Integers of any size keep every digit; other numbers are shortest round trip.
      {R"({"n": 123456789012345678901234567890, "m": -98765432109876543210, "k": 18446744073709551615})",
       R"({"collectorMetadata":[],"k":18446744073709551615,"m":-98765432109876543210,"n":123456789012345678901234567890})"},
      {R"({"f": [1.0, 0.5, 1e-5, 0.0001, 1.5e16, 2E3, -0.0, 100.25]})",
       R"({"collectorMetadata":[],"f":[1.0,0.5,1e-05,0.0001,1.5e+16,2000.0,-0.0,100.25]})"},
      // Beyond U+FFFF as a surrogate pair; controls, DEL and quotes escaped; "/" as is.
      {"{\"s\": \"\xF0\x9F\x8E\xAE \xF0\xA0\x80\x80 a/b \\\"q\\\" \\\\ \\b\\f\\n\\r\\t \\u0001 "
       "\x7F \xC3\xA9\"}",
       R"({"collectorMetadata":[],"s":"\ud83c\udfae \ud840\udc00 a/b \"q\" \\ \b\f\n\r\t \u0001 \u007f \u00e9"})"},
      // Keys sorted by code point at every level; null and booleans as such.
      {R"({"z": {"b": null, "B": true, "가": false, "a": [{"y": 1, "x": 2}]}, "Z": 0})",
       R"({"Z":0,"collectorMetadata":[],"z":{"B":true,"a":[{"x":2,"y":1}],"b":null,"가":false}})"},
  };
  for (const auto& [exported, canonical] : cases) {
    // The table holds the Korean key as its three UTF-8 bytes, and these are exchanged for the six
    // character escape that the canonical text uses.
    std::string expected = canonical;
    // Non-ASCII keys are escaped too.
    if (const auto pos = expected.find("가"); pos != std::string::npos)
      expected.replace(pos, 3, "\\uac00");
    EXPECT_EQ(canonical_export_text(exported), expected) << exported;
  }
}

// Other timestamps, another key order or no timestamps at all leave the signature alone. A changed
// rank_status alters it, and so does saved_at, although it holds the same "t1", because fields are
// left out by exact name and not by what they contain.
TEST(ExportSignature, OnlyCollectionTimestampsAreLeftOut) {
  const auto with_row = [](const std::string& row) {
    return R"({"matchId": "match.a", "collectorMetadata": [)" + row + "]}";
  };
  const std::string base = export_signature(with_row(
      R"({"nickname": "x", "collected_at": "t1", "rank_status": "recorded", "last_collected_at": "t2"})"));
  EXPECT_EQ(
      base,
      export_signature(with_row(
          R"({"last_collected_at": "t9", "nickname": "x", "rank_status": "recorded", "collected_at": "t8"})")));
  EXPECT_EQ(base, export_signature(with_row(R"({"nickname": "x", "rank_status": "recorded"})")));
  EXPECT_NE(base, export_signature(with_row(R"({"nickname": "x", "rank_status": "unavailable"})")));
  EXPECT_NE(base, export_signature(with_row(
                      R"({"nickname": "x", "rank_status": "recorded", "saved_at": "t1"})")));
}

// The missing list is written out as an empty one and takes its sorted place ahead of replayData.
TEST(ExportSignature, ExportWithoutMetadataGetsAnEmptyList) {
  EXPECT_EQ(canonical_export_text(R"({"replayData": "H4sI"})"),
            R"({"collectorMetadata":[],"replayData":"H4sI"})");
}

// A byte order mark with nothing after it fails like the empty string, because no JSON is left
// once it is skipped.
TEST(ExportSignature, TextThatIsNotUtf8JsonIsAValidationError) {
  for (const char* bad : {"", "{", "{\"a\": \"\xFF\"}", "\xEF\xBB\xBF", "<html></html>"}) {
    EXPECT_THROW(canonical_export_text(bad), common::ValidationError) << bad;
  }
}

}  // namespace
}  // namespace collector_uploader
