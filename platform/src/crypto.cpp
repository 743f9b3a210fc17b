// The parts of platform/crypto.h that need no system service.
#include "platform/crypto.h"

#include "hex_digits.h"

namespace platform {

namespace detail {

std::string lowercase_hex(const unsigned char* bytes, std::size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace detail

bool constant_time_equal(std::string_view a, std::string_view b) {
  // Length differences are not secret (tokens have a fixed length). Every byte
  // is looked at; the volatile sum keeps the compiler from stopping early.
  if (a.size() != b.size()) return false;
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
  }
  return difference == 0;
}

}  // namespace platform
