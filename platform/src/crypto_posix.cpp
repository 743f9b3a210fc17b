/*
 * Computes digests and tokens with libcrypto and passes both through lowercase_hex, which doubles
 * the length: 24 random bytes give 48 digits.
 */
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

#include "hex_digits.h"
#include "platform/crypto.h"

namespace platform {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return detail::lowercase_hex(digest, sizeof digest);
}

std::string random_token() {
  unsigned char bytes[24];
  // Only 1 means success; throwing keeps an unfilled buffer from becoming a token.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("secure random source failed");
  return detail::lowercase_hex(bytes, sizeof bytes);
}

}  // namespace platform
