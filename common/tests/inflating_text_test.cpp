#include "common/inflating_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/errors.h"
#include "common/gzip.h"
#include "common/top_level_members.h"
#include "gzip_maker.h"

namespace common {
namespace {

using test_support::gzip_member;

// Read to the end as the reader would, then the text.
std::string read_all(InflatingText& inflating) {
  std::string taken;
  while (inflating.Peek() != '\0') taken += inflating.Take();
  EXPECT_EQ(inflating.Tell(), taken.size());
  return taken;
}

TEST(InflatingText, ReadsWhatGunzipReturns) {
  std::string long_text;
  for (int i = 0; i < 100'000; ++i) long_text += "{\"n\": " + std::to_string(i) + "}, ";
  const struct {
    std::string data;
    std::size_t cap;
    bool utf8;
  } cases[] = {
      {gzip_member(long_text), long_text.size() + 1, true},
      {gzip_member(long_text), 1000, true},  // cut at the cap
      {gzip_member("한글 text"), 100, true},
      {gzip_member("bad \xC3("), 100, false},
      {gzip_member("한"), 2, false},  // a sequence cut by the cap
      {gzip_member(""), 10, true},
  };
  for (const auto& c : cases) {
    InflatingText inflating(c.data, c.cap);
    const std::string taken = read_all(inflating);
    const std::string whole = gunzip(c.data, c.cap);
    EXPECT_EQ(taken, whole);
    EXPECT_EQ(inflating.text(), whole);
    EXPECT_EQ(inflating.is_utf8(), c.utf8);
  }
}

TEST(InflatingText, FailsAsGunzipFails) {
  const std::string member = gzip_member("some text to compress, some text to compress");
  for (const std::string& data :
       {member.substr(0, member.size() - 3), member + "x", std::string("PK\x03\x04")}) {
    InflatingText inflating(data, 1000);
    read_all(inflating);
    std::string expected;
    try {
      gunzip(data, 1000);
    } catch (const std::exception& e) {
      expected = e.what();
    }
    try {
      inflating.text();
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
}

TEST(InflatingText, TopLevelMembersAsFromTheWholeText) {
  const std::string documents[] = {
      R"({"o": {"v": "v2"}, "p": [1, [2], {"a": 3}], "m": null, "x": "y"})",
      R"({"p": 1, "p": [1, 2]})",
      "[1, 2]",
      R"({"p": [1,)",       // refused
      "{\"p\": \"\xFF\"}",  // not UTF-8
      std::string("{\"p\": 1}\0 ", 10),
  };
  for (const std::string& document : documents) {
    const std::string compressed = gzip_member(document);
    InflatingText inflating(compressed, document.size() + 1);
    const auto streamed = read_top_level_members(inflating, {"o", "p"});
    const auto whole = read_top_level_members(std::string_view(document), {"o", "p"});
    ASSERT_EQ(streamed.has_value(), whole.has_value()) << document;
    if (!whole) continue;
    EXPECT_EQ(streamed->root, whole->root) << document;
    ASSERT_EQ(streamed->members.size(), whole->members.size()) << document;
    for (const auto& [key, member] : whole->members) {
      const TopLevelMember& other = streamed->members.at(key);
      EXPECT_EQ(other.kind, member.kind) << key;
      EXPECT_EQ(other.text, member.text) << key;
      EXPECT_EQ(other.elements, member.elements) << key;
    }
  }
}

TEST(InflatingPieces, ReadsWhatGunzipReturnsAndTellsWhetherAllWasWell) {
  std::string long_text;
  for (int i = 0; i < 200'000; ++i) long_text += std::to_string(i) + " ";
  const std::string good = gzip_member(long_text);
  {
    InflatingPieces inflating(good);
    std::string taken;
    while (inflating.Peek() != '\0') taken += inflating.Take();
    EXPECT_EQ(inflating.Tell(), taken.size());
    EXPECT_EQ(taken, long_text);
    EXPECT_TRUE(inflating.finished());
  }
  std::string cut_crc = good;
  cut_crc[cut_crc.size() - 8] ^= 1;
  const struct {
    std::string data;
    std::size_t read;  // characters taken before asking
  } unfinished[] = {
      {good, 10},                                // not all taken
      {gzip_member(std::string("a\0b", 3)), 1},  // a zero byte before the end
      {cut_crc, long_text.size()},               // the inflation failed
      {gzip_member("\xC3 not UTF-8"), 0},
      {"not gzip", 0},
  };
  for (const auto& c : unfinished) {
    InflatingPieces inflating(c.data);
    for (std::size_t i = 0; i < c.read; ++i) inflating.Take();
    EXPECT_FALSE(inflating.finished()) << c.read;
  }
  // Left early, it stops the inflation without waiting for its end.
  const std::string spaces = gzip_member(std::string(8u << 20, ' '));
  InflatingPieces abandoned(spaces);
  abandoned.Take();
}

}  // namespace
}  // namespace common
