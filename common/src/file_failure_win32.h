#pragma once
// What a failed file call of Windows means for the user, in Korean words,
// followed by the system's own text in UTF-8.
#include <windows.h>

#include <filesystem>
#include <string>

namespace common::durable {

// "<cause in words> (<system text>)", or the system text alone where the
// code has no words of ours.
std::string file_failure_text(DWORD code);

// `fixed` (the failure's fixed message), the cause, and the path it concerns.
std::string file_failure_message(const char* fixed, DWORD code, const std::filesystem::path& path);

}  // namespace common::durable
