#pragma once
// One top-level member of a JSON text and, where it is a string, its value,
// read in one pass without a tree and without copying the string: a replay
// response's "replayData" is some 3 MB of Base64.
//
// Meant as a fast first try, as read_top_level_members: where it does not
// succeed, the caller parses the text with common::parse_json, whose
// failures (and messages) are the ones users see.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/top_level_members.h"

namespace common {

struct TopLevelString {
  JsonKind root = JsonKind::null;
  std::optional<JsonKind> kind;  // of the last member of the key, in a root object
  // Its value where it is a string: a view into the text, or into the
  // caller's storage where the string has escapes.
  std::string_view value;
  std::size_t deepest = 0;  // the deepest nesting of arrays and objects
};

// Reads UTF-8 JSON text; absent where common::parse_json would have to
// decide (the text is no JSON this reading accepts).
std::optional<TopLevelString> read_top_level_string(std::string_view text, std::string_view key,
                                                    std::string& storage);

}  // namespace common
