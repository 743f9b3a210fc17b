#pragma once
// Unicode character rules shared by link parsing, trimming, record keys and
// folder sorting. Text is UTF-8; an invalid sequence reads as U+FFFD. The
// tables come from the Unicode Character Database (tools/gen_unicode_tables.py).
#include <string>
#include <string_view>

namespace common {

// General category Zs or bidirectional class WS, B or S: the set of Python's
// str.isspace(), with TAB, LF, VT, FF, CR, U+001C..U+001F, U+0085, U+00A0
// and U+3000 among them.
bool is_unicode_space(char32_t code_point);

// Shown as itself by a Python-style string notation: U+0020 and every
// character outside the categories C* (controls, format, surrogates, private
// use, unassigned) and Z* (separators).
bool is_unicode_printable(char32_t code_point);

// Removes leading and trailing white space (as str.strip()).
std::string strip_unicode_space(std::string_view utf8);

// Full case folding, statuses C and F (as str.casefold()): "Straße" gives
// "strasse".
std::string unicode_casefold(std::string_view utf8);

// Full lower-case mapping (as str.lower()): the simple mapping, or the
// unconditional special one, so U+0130 gives "i" + U+0307. The context rule
// for a final capital sigma is not applied: every U+03A3 gives U+03C3.
std::string unicode_lower(std::string_view utf8);

}  // namespace common
