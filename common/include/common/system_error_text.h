#pragma once
// The operating system's own description of a failure, as UTF-8 text for a
// user-facing message. On Windows the text comes through the wide-character
// call: std::error_code::message() gives it in the ANSI code page (CP949 on a
// Korean Windows), which is not UTF-8 and shows as garbage.
#include <string>
#include <system_error>

namespace common {

// The text of an error code of std::system_category() (errno on POSIX, a
// Windows error code on Windows), without a line end.
std::string system_error_text(int code);

// The text of any error code: the system's through system_error_text, the
// others through their category.
std::string error_text(const std::error_code& error);

}  // namespace common
