/*
 * Tests two readers that hand out gzip data as text while it is being inflated. InflatingText
 * gives its pieces to one reader and the whole text afterwards; InflatingPieces serves several
 * numbered readers and tells each whether it got a complete, valid text. Expected results come
 * from gunzip, from the original text or from parsing the whole document at once.
 */
#include "common/inflating_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>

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
  // Null until the first piece, which may start anywhere; after that, the address where the next
  // piece has to begin.
  const char* next = nullptr;
  // An empty piece marks the end, whether the text is complete or the data turned out bad.
  for (std::string_view piece; !(piece = inflating.take_piece()).empty();) {
    // The pieces lie one after the other.
    if (next) {
      EXPECT_EQ(piece.data(), next);
    }
    next = piece.data() + piece.size();
    taken += piece;
  }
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
    // UTF-8 is judged on the text as capped: "한" takes three bytes, so a cap of 2 leaves a broken
    // sequence, while the cut at 1000 falls in plain ASCII and does no harm.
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
    // Bad data must not throw here, which would fail the test; the pieces just end, and text()
    // below reports the failure.
    read_all(inflating);
    std::string expected;
    try {
      gunzip(data, 1000);
    } catch (const std::exception& e) {
      // The message comes from gunzip itself, so the two cannot drift apart unnoticed.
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
  // The last document is given its length, 10, because it goes on after the brace with a NUL byte,
  // where a C string would end.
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
    // One byte above the size lets the stream end below the cap, as a complete text.
    InflatingText inflating(compressed, document.size() + 1);
    const auto streamed = read_top_level_members(inflating, {"o", "p"});
    const auto whole = read_top_level_members(std::string_view(document), {"o", "p"});
    ASSERT_EQ(streamed.has_value(), whole.has_value()) << document;
    // Both refused the document, so there is nothing to compare.
    if (!whole) continue;
    EXPECT_EQ(streamed->root, whole->root) << document;
    ASSERT_EQ(streamed->members.size(), whole->members.size()) << document;
    for (const auto& [key, member] : whole->members) {
      // at() throws when the key is missing. With the equal sizes checked above, this shows that
      // both hold the same keys.
      const TopLevelMember& other = streamed->members.at(key);
      EXPECT_EQ(other.kind, member.kind) << key;
      EXPECT_EQ(other.text, member.text) << key;
      EXPECT_EQ(other.elements, member.elements) << key;
    }
  }
}

std::string take_all(InflatingPieces& inflating, std::size_t reader) {
  std::string taken;
  for (std::string_view piece; !(piece = inflating.take_piece(reader)).empty();) taken += piece;
  return taken;
}

TEST(InflatingPieces, ReadsWhatGunzipReturnsAndTellsWhetherAllWasWell) {
  std::string long_text;
  for (int i = 0; i < 200'000; ++i) long_text += std::to_string(i) + " ";
  const std::string good = gzip_member(long_text);
  {
    InflatingPieces inflating(good, 1);
    // The first piece must not be the whole text of about 1.3 million bytes, and a reader that has
    // not come to the end is not finished.
    EXPECT_LT(inflating.take_piece(0).size(), long_text.size());
    EXPECT_FALSE(inflating.finished(0));
  }
  {
    InflatingPieces inflating(good, 1);
    EXPECT_EQ(take_all(inflating, 0), long_text);
    EXPECT_TRUE(inflating.finished(0));
  }
  std::string cut_crc = good;
  // One wrong bit in the stored CRC: the text itself still inflates, and only the check at the end
  // can tell.
  cut_crc[cut_crc.size() - 8] ^= 1;
  for (const std::string& data :
       {cut_crc, gzip_member("\xC3 not UTF-8"), std::string("not gzip")}) {
    InflatingPieces inflating(data, 1);
    take_all(inflating, 0);
    EXPECT_FALSE(inflating.finished(0));
  }
  // Left early, it stops the inflation without waiting for its end.
  const std::string spaces = gzip_member(std::string(8u << 20, ' '));
  InflatingPieces abandoned(spaces, 1);
  abandoned.take_piece(0);
}

TEST(InflatingPieces, EachReaderTakesEveryPieceAtItsOwnPace) {
  std::string long_text;
  // About 14.9 million bytes of text.
  for (int i = 0; i < 2'000'000; ++i) long_text += std::to_string(i) + " ";
  const std::string compressed = gzip_member(long_text);
  {
    InflatingPieces inflating(compressed, 2);
    std::string second;
    // The second reader needs its own thread: a reader that lags can hold the other back, so
    // reading to the end one after the other on one thread could wait forever.
    std::thread other([&] { second = take_all(inflating, 1); });
    EXPECT_EQ(take_all(inflating, 0), long_text);
    // `second` is written by the other thread and may be read only after the join.
    other.join();
    EXPECT_EQ(second, long_text);
    EXPECT_TRUE(inflating.finished(0));
    EXPECT_TRUE(inflating.finished(1));
  }
  {
    // A reader that leaves holds the others back no more.
    InflatingPieces inflating(compressed, 2);
    inflating.take_piece(1);
    // Reader 1 takes nothing more after its single piece, so without this call reader 0 could be
    // left waiting for it.
    inflating.leave(1);
    EXPECT_EQ(take_all(inflating, 0), long_text);
    EXPECT_TRUE(inflating.finished(0));
  }
  {
    // Stopped, it hands every reader an end that is not the text's.
    InflatingPieces inflating(compressed, 2);
    std::string second;
    std::thread other([&] { second = take_all(inflating, 1); });
    inflating.take_piece(0);
    // The other thread may be waiting for a piece at this moment; the join below returns only
    // because stop() gives it an empty one.
    inflating.stop();
    other.join();
    // Reader 0 took a single piece and so kept reader 1 from getting to the end before the stop.
    EXPECT_LT(second.size(), long_text.size());
    EXPECT_TRUE(inflating.take_piece(0).empty());
    EXPECT_FALSE(inflating.finished(0));
    EXPECT_FALSE(inflating.finished(1));
  }
}

}  // namespace
}  // namespace common
