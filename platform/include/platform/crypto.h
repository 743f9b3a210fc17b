#pragma once
// SHA-256, secure random tokens and constant-time comparison (libcrypto on
// POSIX, BCrypt on Windows).
#include <string>
#include <string_view>

namespace platform {

// 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// 24 bytes from a cryptographically secure source as 48 lowercase hex digits.
std::string random_token();

// Compares two texts in time that does not depend on where they differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace platform
