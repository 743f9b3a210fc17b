#pragma once
// FormatMessageW's text as UTF-8, without the line end that system texts
// carry; empty when the call fails.
#include <windows.h>

#include <string>

namespace common {

std::string formatted_message(DWORD flags, const void* source, DWORD code);

}  // namespace common
