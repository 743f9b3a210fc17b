/*
 * Checks a JSON reader that pulls its text piece by piece and reports what it finds as events.
 * read_in_pieces cuts a text, feeds the pieces to the reader and returns both its verdict and the
 * events that Recorder wrote down as one line. Good texts must give the same line for every cut,
 * bad ones must fail for every cut tried. NumberShape, which finds the end and the parts of a
 * number, is tested on its own as well.
 */
#include "common/json_pieces_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

// The events as one line of text.
struct Recorder {
  std::string events;

  bool start_object() { return add("{"); }
  bool end_object() { return add("}"); }
  bool start_array() { return add("["); }
  bool end_array() { return add("]"); }
  bool key(std::string_view text) { return add("k<" + std::string(text) + ">"); }
  bool string(std::string_view text) { return add("s<" + std::string(text) + ">"); }
  // The literal is recorded as written, so digits beyond 64 bits stay visible; the letter after it
  // tells an integer from a number with a point or exponent.
  bool number(std::string_view literal, const NumberShape& shape) {
    return add("n<" + std::string(literal) + (shape.integer() ? ">i" : ">d"));
  }
  bool boolean(bool value) { return add(value ? "true" : "false"); }
  bool null() { return add("null"); }
  bool add(const std::string& event) {
    events += event + ' ';
    return true;
  }
};

// Reads `text` handed on in pieces of `size` bytes (0: in one piece).
struct Outcome {
  bool read = false;
  std::string events;
};
Outcome read_in_pieces(const std::string& text, std::size_t size) {
  std::vector<std::string> pieces;
  // With size 4, "[1, 2]" becomes "[1, " and "2]". Size 0 steps by the whole length, and an empty
  // text gives no piece, so the loop ends in both cases.
  for (std::size_t at = 0; at < text.size(); at += size ? size : text.size())
    pieces.push_back(text.substr(at, size ? size : text.size()));
  std::size_t next = 0;
  // Each piece a copy of its own, gone once the next is asked for, as the
  // inflating stream's are.
  std::string current;
  const auto take_piece = [&] {
    current = next < pieces.size() ? pieces[next++] : std::string();
    // An empty view, given once the pieces have run out, marks the end of the text.
    return std::string_view(current);
  };
  Recorder recorder;
  Outcome outcome;
  outcome.read = JsonPiecesReader(take_piece, recorder).read();
  outcome.events = recorder.events;
  return outcome;
}

TEST(JsonPiecesReader, ReadsTheSameEventsHoweverTheTextIsCut) {
  const struct {
    std::string text;
    std::string events;
  } cases[] = {
      {R"({"a": [1, -2.5e+3, 0.25], "b": {}, "c": [], "d": [true, false, null]})",
       "{ k<a> [ n<1>i n<-2.5e+3>d n<0.25>d ] k<b> { } k<c> [ ] k<d> [ true false null ] } "},
      {R"( ["\"\\\/\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00", "한글 plain"] )",
       "[ s<\"\\/\b\f\n\r\t> s<é€😀> s<한글 plain> ] "},
      {"\t\r\n 12345678901234567890123 ", "n<12345678901234567890123>i "},
      {R"("")", "s<> "},
      {R"([[[{"": -0}]]])", "[ [ [ { k<> n<-0>i } ] ] ] "},
  };
  for (const auto& c : cases) {
    for (std::size_t size = 0; size <= 7; ++size) {
      const Outcome got = read_in_pieces(c.text, size);
      EXPECT_TRUE(got.read) << c.text << " in pieces of " << size;
      EXPECT_EQ(got.events, c.events) << c.text << " in pieces of " << size;
    }
  }
}

TEST(JsonPiecesReader, RefusesWhatIsNoJson) {
  // The texts with a NUL byte need an explicit length: built from the bare literal, "[1]\0" would
  // end at the NUL and be good JSON.
  const std::string cases[] = {
      "",
      " ",
      "[1,]",
      "[,1]",
      "{\"a\" 1}",
      "{\"a\": 1,}",
      "{1: 2}",
      "[1 2]",
      "[1] [2]",
      "[",
      "{\"a\": }",
      "]",
      "01",
      "-",
      "1.",
      ".5",
      "1e",
      "1e+",
      "+1",
      "1.5.3",
      "0x10",
      "NaN",
      "Infinity",
      "tru",
      "nul",
      "[truex]",
      "\"open",
      "\"ends in an escape\\",
      "\"\\x\"",
      "\"\\u12\"",
      "\"\\u12G4\"",
      "\"a\tb\"",  // a control character in a string
      "\"\\ud800\"",
      "\"\\udc00\"",         // lone surrogates
      "\"\\ud800\\u0041\"",  // a high surrogate without its low one
      std::string("[1]\0", 4),
      std::string("\0", 1),
      "\xEF\xBB\xBF[]",
  };
  for (const auto& text : cases) {
    // Size 3 makes "tru" and "nul" end exactly with a piece, so the reader must ask for more
    // before it can judge them.
    for (std::size_t size : {0, 1, 3}) {
      EXPECT_FALSE(read_in_pieces(text, size).read) << text << " in pieces of " << size;
    }
  }
}

TEST(NumberShape, FindsTheLiteralAndItsParts) {
  const struct {
    std::string bytes;
    std::size_t length;  // of the literal read
    bool negative;
    // An offset from the start of the literal, sign included: 3 for "-12.050". Digits count on
    // both sides of the point, leading zeros too, but not those of the exponent: "0.000123" has 7,
    // "-3.5E-2" has 2.
    std::size_t point;
    bool exponent;
    std::size_t digit_count;
    std::uint64_t digits;  // when at most 19
  } cases[] = {
      {"0", 1, false, std::string_view::npos, false, 1, 0},
      {"-12.050,", 7, true, 3, false, 5, 12050},
      {"0.000123]", 8, false, 1, false, 7, 123},
      {"7e10", 4, false, std::string_view::npos, true, 1, 7},
      {"-3.5E-2 ", 7, true, 2, true, 2, 35},
      {"1.5.3", 3, false, 1, false, 2, 15},
      {"9999999999999999999", 19, false, std::string_view::npos, false, 19, 9999999999999999999u},
      {"12345678901234567890", 20, false, std::string_view::npos, false, 20, 0},
  };
  for (const auto& c : cases) {
    NumberShape shape;
    const char* begin = c.bytes.data();
    // Reading stops at the first byte that cannot belong to the number: "1.5.3" gives "1.5", and
    // what follows is left to the caller.
    const char* end = shape.read(begin, begin + c.bytes.size());
    ASSERT_NE(end, nullptr) << c.bytes;
    EXPECT_EQ(static_cast<std::size_t>(end - begin), c.length) << c.bytes;
    EXPECT_EQ(shape.negative, c.negative) << c.bytes;
    EXPECT_EQ(shape.point, c.point) << c.bytes;
    EXPECT_EQ(shape.exponent, c.exponent) << c.bytes;
    EXPECT_EQ(shape.digit_count, c.digit_count) << c.bytes;
    // Any 19 digits fit into 64 bits, 20 may not. The 0 in the row of 20 digits is therefore no
    // expected value.
    if (shape.digits_exact()) {
      EXPECT_EQ(shape.digits, c.digits) << c.bytes;
    }
  }
  for (const std::string bytes : {"-", "1.", "1e+", ".5", "x", ""}) {
    NumberShape shape;
    EXPECT_EQ(shape.read(bytes.data(), bytes.data() + bytes.size()), nullptr) << bytes;
  }
}

}  // namespace
}  // namespace common
