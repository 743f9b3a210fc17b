#pragma once
// Base64 of RFC 4648 with the standard alphabet and "=" padding.
#include <string>
#include <string_view>

namespace common {

// Only alphabet characters followed by the pad characters that complete the
// last group (at most two); nothing else, not even a line break. Non-zero
// spare bits in the last group are accepted. ValidationError otherwise.
std::string base64_decode_strict(std::string_view text);

// For text that may have been wrapped or spaced by hand: ASCII characters
// outside the alphabet are skipped and decoding stops at the pad characters
// that complete a group. A non-ASCII character, an incomplete last group
// without its padding, or a lone trailing character is a ValidationError.
std::string base64_decode_lenient(std::string_view text);

// Standard alphabet, padded, no line breaks.
std::string base64_encode(std::string_view bytes);

}  // namespace common
