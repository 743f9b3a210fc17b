/*
 * Checks the reader and writer of a JSON file that holds one map against parse_json and
 * to_file_text, which work on the whole tree and serve as the reference. The helpers put a text
 * into a scratch folder, run read_map_file with callbacks that collect the members, and return the
 * list. The reading tests compare that list with parsed_map, or expect ValidationError for bad
 * text and IoError for an unreadable path. The last test goes the other way and joins written
 * parts into one string.
 */
#include "common/json_map_file.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/errors.h"
#include "scratch_dir.h"

namespace common {
namespace {

namespace fs = std::filesystem;

// Numbers at the edges of what 64 bits and doubles hold exactly, non-ASCII
// keys and texts, escapes, empty containers and deep values.
const char* const EDGE_MAP = R"({
  "가": {"i": 9007199254740993, "max": 9223372036854775807, "min": -9223372036854775808,
         "u": 18446744073709551615, "big": 18446744073709551616,
         "neg_big": -9223372036854775809, "zero": -0, "d": 0.1, "tiny": 1e-7,
         "huge": 1.5e300, "neg_zero": -0.0, "whole": 2.0},
  "b": ["\u00e9\ud83d\ude00 \"q\" \\ \n", [], {}, [[[1]]], null, true, false],
  "c": "텍스트",
  "d": 5
})";

// The members are a list and not a map, so that order and repeated keys stay visible.
struct Read {
  MapMember result;
  std::vector<std::pair<std::string, Json>> members;
  int restarts = 0;
};

Read read(const std::string& text) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "file.json", text);
  Read got;
  MapReading reading;
  // A restart voids what was taken so far; without the clearing, members of an earlier map would
  // stay in front of those of the last one.
  reading.restart = [&got] {
    ++got.restarts;
    got.members.clear();
  };
  reading.take = [&got](std::string key, Json value) {
    got.members.emplace_back(std::move(key), std::move(value));
  };
  got.result = read_map_file(dir / "file.json", "map", reading);
  return got;
}

// The same file read as texts.
std::vector<std::pair<std::string, std::string>> read_texts(const std::string& text,
                                                            LineEnd line_end) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "file.json", text);
  std::vector<std::pair<std::string, std::string>> members;
  MapReading reading;
  reading.restart = [&members] { members.clear(); };
  reading.take_text = [&members](std::string key, std::string_view value) {
    members.emplace_back(std::move(key), std::move(value));
  };
  reading.line_end = line_end;
  read_map_file(dir / "file.json", "map", reading);
  return members;
}

// The map as the tree parser reads it, member by member.
std::vector<std::pair<std::string, Json>> parsed_map(const std::string& text) {
  std::vector<std::pair<std::string, Json>> members;
  // Held in a variable because items() refers into the document. The text must have a top-level
  // "map", as a const lookup adds no missing key.
  const Json document = parse_json(text);
  for (const auto& [key, value] : document["map"].items()) members.emplace_back(key, value);
  return members;
}

TEST(ReadMapFile, HandsOnEachValueAsTheTreeParserReadsIt) {
  // The second case has members after the map, and a "map" nested in "other" that must not count.
  const std::string cases[] = {
      std::string(R"({"version": 2, "map": )") + EDGE_MAP + "}",
      std::string("{\r\n\"map\": ") + EDGE_MAP + ",\r\n\"version\": 2, \"other\": {\"map\": 1}}",
      R"({"map": {}})",
      // A key repeated inside a value keeps its first place with its last value.
      R"({"map": {"a": {"x": 1, "x": 2, "y": 3}, "b": 1}})",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const Read got = read(text);
    EXPECT_EQ(got.result, MapMember::found);
    const auto expected = parsed_map(text);
    ASSERT_EQ(got.members.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(got.members[i].first, expected[i].first);
      // The same text, so the same kinds of numbers too.
      EXPECT_EQ(to_file_text(got.members[i].second), to_file_text(expected[i].second));
    }
    // The text form must equal append_file_text byte for byte with both line ends, its inner lines
    // already indented for a member two levels down, so that it fits into a file unchanged.
    for (const LineEnd line_end : {LineEnd::crlf, LineEnd::lf}) {
      const auto texts = read_texts(text, line_end);
      ASSERT_EQ(texts.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string written;
        append_file_text(written, expected[i].second, line_end, 2);
        EXPECT_EQ(texts[i].first, expected[i].first);
        EXPECT_EQ(texts[i].second, written);
      }
    }
  }
}

// Repeated keys are not folded here: a, b, a gives three calls, where the tree would keep two
// members. A receiver that wants the last value has to replace the earlier one itself.
TEST(ReadMapFile, AKeyRepeatedInTheMapIsHandedOnAgain) {
  const Read got = read(R"({"map": {"a": 1, "b": 2, "a": 3}})");
  ASSERT_EQ(got.members.size(), 3u);
  EXPECT_EQ(got.members[2].first, "a");
  EXPECT_EQ(got.members[2].second, 3);
}

TEST(ReadMapFile, SaysWhereTheMapIsMissing) {
  // The last "map" decides even when it is of the wrong kind: an object followed by 5 gives
  // not_an_object.
  const std::pair<std::string, MapMember> cases[] = {
      {R"({"version": 2})", MapMember::missing},
      {R"({"version": 2, "other": {"map": {}}})", MapMember::missing},
      {R"({"map": []})", MapMember::not_an_object},
      {R"({"map": {"a": 1}, "map": 5})", MapMember::not_an_object},
      {R"([{"map": {}}])", MapMember::top_not_an_object},
      {R"("map")", MapMember::top_not_an_object},
  };
  for (const auto& [text, result] : cases) {
    EXPECT_EQ(read(text).result, result) << text;
  }
}

TEST(ReadMapFile, TheLastMapOfTheTopLevelWins) {
  const Read got = read(R"({"map": {"a": 1}, "map": {"b": 2}})");
  EXPECT_EQ(got.result, MapMember::found);
  EXPECT_EQ(got.restarts, 1);
  ASSERT_EQ(got.members.size(), 1u);
  EXPECT_EQ(got.members[0].first, "b");
}

TEST(ReadMapFile, RefusesWhatTheTreeParserRefuses) {
  // Seventy arrays inside two objects make 72 levels. The brackets are balanced, so depth is the
  // only reason to refuse this text.
  std::string deep = R"({"map": {"a": )";
  for (int i = 0; i < 70; ++i) deep += "[";
  for (int i = 0; i < 70; ++i) deep += "]";
  deep += "}}";
  const std::string cases[] = {
      "",
      "\xEF\xBB\xBF{\"map\": {}}",
      R"({"map": {"a": 1,}})",
      R"({"map": {"a": 1}} x)",
      "{\"map\": {\"a\": \"\xC3\"}}",
      "{\"map\": {\"\xFF\": 1}}",
      R"({"map": {"a": "\ud800"}})",
      deep,
      // Beyond a double's range: no file may carry it on as "Infinity".
      R"({"map": {"a": 1e400}})",
      R"({"map": {"a": {"b": [-2.5e308]}}})",
  };
  for (const std::string& text : cases) {
    // The tree, the values and the texts must agree on every case, so taking a member as text
    // skips none of the checks.
    EXPECT_THROW(parse_json(text), ValidationError) << text;
    EXPECT_THROW(read(text), ValidationError) << text;
    EXPECT_THROW(read_texts(text, LineEnd::crlf), ValidationError) << text;
  }
}

TEST(ReadMapFile, AFolderOrNothingIsAnIoError) {
  // On POSIX systems a folder can be opened for reading and fails only at the read, so a failure
  // at either step has to become an IoError.
  test_support::ScratchDir dir;
  fs::create_directory(dir / "folder.json");
  MapReading ignore;
  ignore.take = [](std::string, Json) {};
  EXPECT_THROW(read_map_file(dir / "folder.json", "map", ignore), IoError);
  EXPECT_THROW(read_map_file(dir / "absent.json", "map", ignore), IoError);
}

// The texts that the whole-tree writer gives, from parts.
TEST(FileTextParts, EqualTheWholeTreeWriter) {
  const Json maps[] = {Json::object(), parse_json(EDGE_MAP),
                       parse_json(R"({"match.a": {"players": 2}})")};
  for (const LineEnd line_end : {LineEnd::crlf, LineEnd::lf}) {
    for (const Json& map : maps) {
      std::string streamed;
      const PartSink put = [&streamed](std::string_view part) { streamed += part; };
      MapFileText document(put, line_end, 2, "matches");
      for (const auto& [key, value] : map.items()) {
        std::string text;
        append_file_text(text, value, line_end, 2);
        document.member(key, text);
      }
      // Completes the text, so it has to come before the comparison; for the empty map it follows
      // no member() call at all.
      document.finish();
      // Each inner list is a pair that starts with a string, so the outer braces make an object
      // and not an array.
      const Json whole = {{"version", 2}, {"matches", map}};
      EXPECT_EQ(streamed, to_file_text(whole, line_end));

      std::string written;
      write_file_text([&written](std::string_view part) { written += part; }, whole, line_end);
      EXPECT_EQ(written, to_file_text(whole, line_end));
    }
  }
  for (const Json& value :
       {Json::object(), Json::array(), Json(5), parse_json(R"([1, {"a": 2}])")}) {
    std::string written;
    write_file_text([&written](std::string_view part) { written += part; }, value, LineEnd::crlf);
    EXPECT_EQ(written, to_file_text(value));
  }
}

}  // namespace
}  // namespace common
