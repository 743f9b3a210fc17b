#pragma once
// JSON values keep their key order (ordered_json). Whole numbers are kept
// exactly whatever their size: those beyond 64 bits are stored as a tagged
// binary value holding their decimal text, which the writers print as is.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/number_shape.h"

namespace common {

using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects that any reader of JSON text
// accepts. Copying, writing and comparing values recurse once per level, so a
// deeper text would exhaust a thread's stack (1 MiB on Windows); no file,
// reply or request of the system comes near it.
inline constexpr std::size_t MAX_JSON_DEPTH = 64;

// The parse failure for text nested deeper than MAX_JSON_DEPTH.
inline constexpr std::string_view JSON_TOO_DEEP = "JSON nested deeper than 64 levels";

// Parses UTF-8 JSON text. Fails with ValidationError carrying the parser's
// message for invalid UTF-8, invalid JSON or nesting deeper than
// MAX_JSON_DEPTH; the last is refused while parsing, before the value is
// built any deeper. A byte-order mark is not skipped.
Json parse_json(std::string_view text);

// A whole number too large for 64 bits, as read.
bool is_big_integer(const Json& value);
std::string big_integer_text(const Json& value);
Json make_big_integer(std::string_view digits);

// The value parse_json gives a number literal of this shape: a whole number
// in 64 bits as such, a larger one as its exact text, any other as a double.
Json json_number(std::string_view literal, const NumberShape& shape);

// Any JSON number, big integers included.
bool is_number(const Json& value);

}  // namespace common
