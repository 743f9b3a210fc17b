/*
 * Checks parse_ids against a JSON table of link texts, and is_match_id against single ids. Each
 * case of the table carries either the ids its text must yield or the name of the refusal message
 * it must raise. The host placeholders are filled in before parsing, so the table fits whatever
 * Bridge host the build has.
 */
#include "runs/match_links.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/json.h"
// MATCH_LINK_CASES: tests/data/match_link_cases.json, the link cases that the
// page's check and the companion extension are tested on too.
#include "match_link_cases.inc"

namespace replay_collector {
namespace {

const std::string HOST = BRIDGE_HOST;
const std::string BAD_LINK =
    "경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요.";

// The cast to unsigned char is needed: std::toupper is undefined for a negative value other than
// EOF, and char may be signed.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// expanded again. `from` must not be empty, or the loop would never end.
void replace_all(std::string& text, std::string_view from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The table names the build's Bridge host {host}, in capitals {HOST}.
std::string with_host(std::string text) {
  replace_all(text, "{host}", HOST);
  replace_all(text, "{HOST}", upper(HOST));
  return text;
}

TEST(ParseIds, SharedLinkCases) {
  const common::Json table = common::parse_json(MATCH_LINK_CASES);
  const common::Json& refusals = table.at("refusals");
  for (const char* group : {"ids", "links", "texts"}) {
    // An empty group would otherwise pass with nothing checked.
    EXPECT_FALSE(table.at(group).empty()) << group;
    for (const common::Json& c : table.at(group)) {
      const std::string text = with_host(c.at("text").get<std::string>());
      SCOPED_TRACE(std::string(group) + ": " + text.substr(0, 200));
      try {
        const std::vector<std::string> ids = parse_ids(text);
        EXPECT_TRUE(c.contains("ids")) << "accepted";
        // Asked again because EXPECT_TRUE does not stop the test, and at() would throw on the
        // missing key.
        if (c.contains("ids")) {
          EXPECT_EQ(ids, c.at("ids").get<std::vector<std::string>>());
        }
      } catch (const common::ValidationError& e) {
        EXPECT_TRUE(c.contains("refused")) << "refused: " << e.what();
        if (c.contains("refused")) {
          EXPECT_EQ(e.what(), refusals.at(c.at("refused").get<std::string>()).get<std::string>());
        }
      }
    }
  }
}

// \xFF occurs nowhere in UTF-8, and \xC0\xAE is an overlong form of ".", which a lax decoder would
// read as "match..".
TEST(ParseIds, TextThatIsNoUtf8) {
  for (const std::string text : {"match.a \xFF", "match.\xC0\xAE"}) {
    try {
      parse_ids(text);
      ADD_FAILURE() << "accepted";
    } catch (const common::ValidationError& e) {
      EXPECT_EQ(e.what(), BAD_LINK);
    }
  }
}

TEST(IsMatchId, WholeTextMustMatch) {
  EXPECT_TRUE(is_match_id("match.a"));
  EXPECT_TRUE(is_match_id("match..."));
  EXPECT_FALSE(is_match_id("match.a\n"));
  EXPECT_FALSE(is_match_id(" match.a"));
  // The length 8 takes in the zero byte; without it the string would end at the zero and equal the
  // accepted "match.a".
  EXPECT_FALSE(is_match_id(std::string("match.a\0", 8)));
}

}  // namespace
}  // namespace replay_collector
