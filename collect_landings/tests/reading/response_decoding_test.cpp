/*
 * Writes made-up responses to a scratch directory and checks what decode_response makes of them:
 * it parses the file, takes the replayData string, and undoes base64 and then gzip to reach the
 * inner document. The tests tell failures apart by stage, since an unreadable file, a bad outer
 * response and a bad replayData throw different types. Match ids are tested on path strings alone.
 */
#include "collect_landings/response_decoding.h"

#include <gtest/gtest.h>

#include "collect_landings/replay_schema.h"
#include "common/base64.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "replay_fixtures.h"
#include "scratch_dir.h"

namespace collect_landings {
namespace {

using common::Json;
using test_support::ScratchDir;
using test_support::write_bytes;

// Quoting also escapes the raw line feed that one failure case puts into the base64, so the
// response itself stays valid JSON.
std::string response_text(const std::string& replay_data) {
  return R"({"note": "x", "replayData": )" + common::quote_json_string(replay_data) + "}";
}

std::string encoded(const std::string& document) {
  return common::base64_encode(testing::gzip_bytes(document));
}

TEST(DecodeResponse, ReturnsTheDocumentInsideReplayData) {
  ScratchDir dir;
  write_bytes(dir / "r.json",
              response_text(encoded(R"({"o": {"v": "v2"}, "big": 123456789012345678901234})")));
  const Json document = decode_response(dir / "r.json");
  EXPECT_EQ(document["o"]["v"], "v2");
  EXPECT_TRUE(common::is_big_integer(document["big"]));
}

TEST(DecodeResponse, ReadsTheLastReplayDataWithItsEscapes) {
  const std::string document = R"({"o": {"v": "v2"}})";
  // Each slash grows to two characters below, so the search resumes at `at` + 2; from `at` + 1 it
  // would find the same slash again without end.
  std::string escaped = common::quote_json_string(encoded(document));
  // Slashes as a JSON writer may escape them, and a character escaped for no need.
  for (std::size_t at = escaped.find('/'); at != std::string::npos; at = escaped.find('/', at + 2))
    escaped.replace(at, 1, "\\/");
  escaped.replace(1, 1,
                  "\\u00" + std::string(1, "0123456789abcdef"[escaped[1] >> 4]) +
                      "0123456789abcdef"[escaped[1] & 0xF]);
  ScratchDir dir;
  // In the second text the value must come from the last top-level replayData, neither from the
  // first nor from the one nested in x.
  for (const std::string& text :
       {R"({"replayData": )" + escaped + "}",
        R"({"replayData": "not this", "x": {"replayData": 1}, "replayData": )" + escaped + "}"}) {
    write_bytes(dir / "r.json", text);
    EXPECT_EQ(decode_response(dir / "r.json"), common::parse_json(document)) << text;
  }
}

TEST(DecodeResponse, ReplayDataFailures) {
  const std::string document = R"({"o": {}})";
  const std::string good = encoded(document);
  const struct {
    std::string response;
    std::string message_start;
  } cases[] = {
      {R"({"replayData": ""})", "replayData 문자열이 없습니다."},
      {R"({"replayData": null})", "replayData 문자열이 없습니다."},
      {R"({"replayData": 5})", "replayData 문자열이 없습니다."},
      {R"({"other": 1})", "replayData 문자열이 없습니다."},
      {response_text(good.substr(0, 8) + "\n" + good.substr(8)), "replayData 디코딩 실패: "},
      {response_text(good.substr(0, good.size() - 1)), "replayData 디코딩 실패: "},
      {response_text(common::base64_encode("not gzip at all")), "replayData 디코딩 실패: "},
      {response_text(common::base64_encode(testing::gzip_bytes(document).substr(0, 15))),
       "replayData 디코딩 실패: "},
      {response_text(encoded("\xEF\xBB\xBF" + document)), "replayData 디코딩 실패: "},
      {response_text(encoded("{\"n\": \"\xFF\"}")), "replayData 디코딩 실패: "},
      {response_text(encoded("")), "replayData 디코딩 실패: "},
      {response_text(encoded("[1, 2]")), "압축 해제 결과의 최상위 값이 객체가 아닙니다."},
      {response_text(encoded("\"text\"")), "압축 해제 결과의 최상위 값이 객체가 아닙니다."},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_bytes(dir / "r.json", c.response);
    try {
      decode_response(dir / "r.json");
      ADD_FAILURE() << c.response;
    } catch (const ReplayFormatError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(c.message_start, 0), 0u) << message;
      // Decoding failures carry the decoder's or parser's own description.
      EXPECT_TRUE(c.message_start.back() != ' ' || message.size() > c.message_start.size())
          << message;
    }
  }
}

TEST(DecodeResponse, ReadingAndParsingFailuresAreNotReplayFormatErrors) {
  ScratchDir dir;
  EXPECT_THROW(decode_response(dir / "missing.json"), common::IoError);
  // good.substr(1) below drops the opening brace, so the members of good continue an object begun
  // with the faulty member.
  const std::string good = response_text(encoded(R"({"o": 1})"));
  // Nested deeper than the parser allows, beside a good replayData.
  const std::string deep =
      R"({"deep": )" + std::string(65, '[') + std::string(65, ']') + ", " + good.substr(1);
  // A number beyond the range of a double, which the parser refuses.
  const std::string overflow = R"({"n": 1e400, )" + good.substr(1);
  for (const std::string& text :
       {"\xEF\xBB\xBF" + good, std::string("<html>"), std::string("[1]"), deep, overflow}) {
    write_bytes(dir / "r.json", text);
    // ReplayFormatError is caught first because it is also a ValidationError, and the second
    // handler would otherwise accept it.
    try {
      decode_response(dir / "r.json");
      ADD_FAILURE() << text;
    } catch (const ReplayFormatError&) {
      ADD_FAILURE() << text;
    } catch (const common::ValidationError&) {
    }
  }
}

TEST(InferMatchId, FromTheFileNameWithoutItsLastSuffix) {
  const struct {
    const char* path;
    const char* match_id;
  } cases[] = {
      {"match.abc123.json", "match.abc123"},
      {"some/folder/match.abc123.json", "match.abc123"},
      {"replay_1f2e.json", "unknown"},
      {"match.json", "unknown"},
      {"match.abc", "unknown"},
      {"match.a.b.c", "match.a.b"},
      {"match.x y!.json", "match.x y!"},
      {"match.abc.", "match.abc."},
      {".match.json", "unknown"},
      {"Match.abc.json", "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(infer_match_id(c.path), c.match_id) << c.path;
}

}  // namespace
}  // namespace collect_landings
