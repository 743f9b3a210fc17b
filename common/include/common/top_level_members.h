#pragma once
// One pass of a streaming JSON reader (common/json_pieces_reader) over a
// whole text that
// keeps only what the replay proof needs of a few top-level members: their
// kind, their text, their element count. No tree of the text is built.
//
// The reading is meant as a fast first try: where it does not succeed, the
// caller parses the text with common::parse_json, whose failures (and
// messages) are the ones users see. So it succeeds only for text that
// common::parse_json reads without failing, and where a member appears more
// than once it describes the last one, as that parse keeps.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/inflating_text.h"

namespace common {

enum class JsonKind { null, boolean, number, string, array, object };

struct TopLevelMember {
  JsonKind kind = JsonKind::null;
  std::string_view text;  // the value's JSON text, a view into the read text
  // Elements of an array; members of an object as written (a repeated key
  // counts each time).
  std::size_t elements = 0;
};

struct TopLevelMembers {
  JsonKind root = JsonKind::null;
  std::size_t deepest = 0;  // the deepest nesting of arrays and objects
  // Key -> the last member of that key, for the wanted keys present in a
  // root object.
  std::map<std::string, TopLevelMember, std::less<>> members;

  const TopLevelMember* find(std::string_view key) const;
};

// Reads UTF-8 JSON text; absent when the streaming reader does not accept it
// (the caller falls back on common::parse_json then).
std::optional<TopLevelMembers> read_top_level_members(std::string_view text,
                                                      const std::vector<std::string_view>& wanted);

// The same of a text as it is inflated: the reading overlaps the inflation.
// Fails as the inflation fails (InflatingText::text), whatever the reading
// made of the text; the members' texts are views into the inflated text.
std::optional<TopLevelMembers> read_top_level_members(InflatingText& inflating,
                                                      const std::vector<std::string_view>& wanted);

}  // namespace common
