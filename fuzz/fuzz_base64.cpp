// Strict and lenient Base64 decoding, and the round trip through encoding.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/base64.h"
#include "common/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string strict;
  bool strict_ok = false;
  try {
    strict = common::base64_decode_strict(text);
    strict_ok = true;
  } catch (const common::ValidationError&) {
  }
  try {
    const std::string lenient = common::base64_decode_lenient(text);
    // What the strict reader takes, the lenient one reads alike.
    if (strict_ok && lenient != strict) __builtin_trap();
  } catch (const common::ValidationError&) {
    if (strict_ok) __builtin_trap();
  }
  // Any bytes survive encoding and strict decoding unchanged.
  if (common::base64_decode_strict(common::base64_encode(text)) != text) __builtin_trap();
  return 0;
}
