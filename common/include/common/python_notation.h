#pragma once
// The notation in which Python shows a parsed JSON value (its repr), used
// where a message quotes a value as the user's data held it:
// {'v': 'v1', 's': 100}, [1, 2.5], True, False, None, 'text'.
#include <string>
#include <string_view>

#include "common/json.h"

namespace common {

std::string python_notation(const Json& value);

// A string in quotes: single quotes unless the text holds a single quote and
// no double quote; backslash escapes for the quote, the backslash, \t \n \r,
// and \xhh, \uhhhh or \Uhhhhhhhh for other non-printable characters.
std::string python_string_notation(std::string_view utf8);

}  // namespace common
