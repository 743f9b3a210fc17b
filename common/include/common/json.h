#pragma once
// JSON values keep their key order (ordered_json). Whole numbers are kept
// exactly whatever their size: those beyond 64 bits are stored as a tagged
// binary value holding their decimal text, which the writers print as is.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace common {

using Json = nlohmann::ordered_json;

// Parses UTF-8 JSON text. Fails with ValidationError carrying the parser's
// message for invalid UTF-8 or invalid JSON. A byte-order mark is not skipped.
Json parse_json(std::string_view text);

// A whole number too large for 64 bits, as read.
bool is_big_integer(const Json& value);
std::string big_integer_text(const Json& value);
Json make_big_integer(std::string_view digits);

// Any JSON number, big integers included.
bool is_number(const Json& value);

}  // namespace common
