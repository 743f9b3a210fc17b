#pragma once
// The system's own JSON text forms. Files: indented by 2, ": " after keys,
// non-ASCII as is, no line end after the last bracket. Replies: one line with
// ", " and ": ". Canonical: sorted keys, no spaces, ASCII only.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/json.h"

namespace common {

enum class LineEnd { crlf, lf };

// Indented form of text files (CR LF) and of the records file (LF).
std::string to_file_text(const Json& value, LineEnd line_end = LineEnd::crlf);

// The indented form of a value that stands at `depth` (levels of 2 spaces)
// inside a larger text, appended to `out`: the form that to_file_text gives
// it there.
void append_file_text(std::string& out, const Json& value, LineEnd line_end, int depth);

// One-line form with ", " and ": "; ascii_only escapes every non-ASCII
// character as \uXXXX (surrogate pairs beyond U+FFFF).
std::string to_compact(const Json& value, bool ascii_only = false);

// Signature form: keys sorted by code point at every level, "," and ":",
// ASCII only.
std::string to_canonical(const Json& value);

// Shortest text that reads back to the same double: fixed notation with at
// least one digit after the point for decimal exponents -4..15, otherwise
// exponent notation with sign and two or more digits (1e-05, 1.5e+16).
std::string format_double(double value);
// The same appended to `out`, without building a text on the way.
void append_double(std::string& out, double value);
// The same written at `out`, which has room for MAX_DOUBLE_TEXT bytes; where
// it ends.
inline constexpr std::size_t MAX_DOUBLE_TEXT = 32;
char* write_double(char* out, double value);

// A text value's own characters; any other value in the one-line form
// (log lines and keys built from values of any kind).
std::string text_of(const Json& value);

// A JSON string literal with quotes.
std::string quote_json_string(std::string_view utf8, bool ascii_only = false);
// The same appended to `out`, non-ASCII as is.
void append_json_string(std::string& out, std::string_view utf8);

}  // namespace common
