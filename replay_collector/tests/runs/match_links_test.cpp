#include "runs/match_links.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/errors.h"

namespace replay_collector {
namespace {

const std::string HOST = BRIDGE_HOST;
const std::string HTTPS_ONLY =
    "PUBG Bridge의 HTTPS 경기 링크 또는 match.로 시작하는 경기 ID만 입력하세요.";
const std::string BAD_LINK =
    "경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요.";
const std::string BAD_COUNT = "경기 링크를 1~50개 입력하세요.";

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ids_text(int count, const char* separator) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "match.id" + std::to_string(i) + separator;
  return text;
}

struct Case {
  std::string text;
  std::vector<std::string> ids;  // empty: failure with `message`
  std::string message = {};
};

void check(const Case& c) {
  SCOPED_TRACE(c.text.substr(0, 200));
  try {
    const auto ids = parse_ids(c.text);
    EXPECT_TRUE(c.message.empty()) << "accepted";
    EXPECT_EQ(ids, c.ids);
  } catch (const common::ValidationError& e) {
    EXPECT_EQ(e.what(), c.message);
  }
}

TEST(ParseIds, SplitsAtWhiteSpaceAndCommasAndKeepsFirstOccurrences) {
  const Case cases[] = {
      {"match.a match.b, match.a", {"match.a", "match.b"}},
      {",,match.a,\t\r\n match.b,", {"match.a", "match.b"}},
      // NEL, NBSP, ideographic space, U+001F, vertical tab separate too.
      {"match.a\xC2\x85match.b\xC2\xA0match.c\xE3\x80\x80match.d\x1F"
       "match.e\vmatch.f",
       {"match.a", "match.b", "match.c", "match.d", "match.e", "match.f"}},
      {"match.A match.a", {"match.A", "match.a"}},
      {"match.x-y_z.1", {"match.x-y_z.1"}},
      {"match." + std::string(220, 'a'), {"match." + std::string(220, 'a')}},
  };
  for (const auto& c : cases) check(c);
}

TEST(ParseIds, PiecesThatAreNoMatchId) {
  const Case cases[] = {
      {"match.", {}, BAD_LINK},
      {"match." + std::string(221, 'a'), {}, BAD_LINK},
      {"Match.abc", {}, BAD_LINK},
      {"match.a/b", {}, BAD_LINK},
      {"match.\xED\x95\x9C", {}, BAD_LINK},
      {"xmatch.a", {}, BAD_LINK},
      {"match.a\xE2\x80\x8B", {}, BAD_LINK},  // zero width space is part of the piece
      {"match.ok match.a+b", {}, BAD_LINK},
  };
  for (const auto& c : cases) check(c);
}

TEST(ParseIds, Links) {
  const std::string base = "https://" + HOST;
  const Case cases[] = {
      {base + "/ko/replay/match.abc/2d", {"match.abc"}},
      {base + "/a/match.first/match.second?x=1#y", {"match.first"}},
      {"https://" + upper(HOST) + "/match.abc", {"match.abc"}},
      {base + ":8443/match.abc", {"match.abc"}},
      {"https://@" + HOST + "/match.abc", {"match.abc"}},
      {"https://:@" + HOST + "/match.abc", {"match.abc"}},
      {base + "/match.abc match.abc " + base + "/x/match.def", {"match.abc", "match.def"}},
      {"http://" + HOST + "/match.abc", {}, HTTPS_ONLY},
      {"https://other.example/match.abc", {}, HTTPS_ONLY},
      {"https://" + HOST + ".evil.example/match.abc", {}, HTTPS_ONLY},
      {"https://user@" + HOST + "/match.abc", {}, HTTPS_ONLY},
      {"https://:secret@" + HOST + "/match.abc", {}, HTTPS_ONLY},
      {"https://" + HOST + "@other.example/match.abc", {}, HTTPS_ONLY},
      {"HTTPS://" + HOST + "/match.abc", {}, BAD_LINK},  // no link: a bad ID
      {"Https://" + HOST + "/match.abc", {}, BAD_LINK},
      {base + "/replay?id=match.abc", {}, BAD_LINK},
      {base + "/replay#match.abc", {}, BAD_LINK},
      {base + "/replay/%6Datch.abc", {}, BAD_LINK},
      {base + "/replay/match.a%2Eb", {}, BAD_LINK},
      {base, {}, BAD_LINK},
      {base + "/match.", {}, BAD_LINK},
      {base + "/match." + std::string(221, 'b'), {}, BAD_LINK},
      {"https://[" + HOST + "/match.abc", {}, "Invalid IPv6 URL"},
      {"http://[::1/match.abc", {}, "Invalid IPv6 URL"},
  };
  for (const auto& c : cases) check(c);
}

TEST(ParseIds, CountIsJudgedAfterEveryPiece) {
  std::vector<std::string> fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back("match.id" + std::to_string(i));
  const Case cases[] = {
      {"", {}, BAD_COUNT},
      {" \t,\n ", {}, BAD_COUNT},
      {ids_text(50, " ") + ids_text(10, ","), fifty},  // 60 pieces, 50 distinct
      {ids_text(51, " "), {}, BAD_COUNT},
      {ids_text(60, " ") + "bad", {}, BAD_LINK},
      {"http://" + HOST + "/match.a " + ids_text(60, " "), {}, HTTPS_ONLY},
  };
  for (const auto& c : cases) check(c);
}

TEST(IsMatchId, WholeTextMustMatch) {
  EXPECT_TRUE(is_match_id("match.a"));
  EXPECT_TRUE(is_match_id("match..."));
  EXPECT_FALSE(is_match_id("match.a\n"));
  EXPECT_FALSE(is_match_id(" match.a"));
  EXPECT_FALSE(is_match_id(std::string("match.a\0", 8)));
}

}  // namespace
}  // namespace replay_collector
