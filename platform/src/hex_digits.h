#pragma once
// Digests and tokens are written as lowercase hexadecimal on every system.
#include <cstddef>
#include <string>

namespace platform::detail {

std::string lowercase_hex(const unsigned char* bytes, std::size_t count);

}  // namespace platform::detail
