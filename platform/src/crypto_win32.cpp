// SHA-256 and the random source through the Windows CNG primitives (BCrypt).
#include <windows.h>
// bcrypt.h needs the declarations of windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "hex_digits.h"
#include "platform/crypto.h"

namespace platform {
namespace {

void check(NTSTATUS status, const char* what) {
  if (!BCRYPT_SUCCESS(status)) {
    throw std::runtime_error(std::string(what) + " failed (NTSTATUS " +
                             std::to_string(static_cast<unsigned long>(status)) + ")");
  }
}

// One provider for the whole process: opening it is slow, and a provider
// handle may be used by several threads at once (a hash object may not).
BCRYPT_ALG_HANDLE sha256_provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    check(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
          "BCryptOpenAlgorithmProvider(SHA256)");
    return handle;
  }();
  return provider;
}

struct HashObject {
  BCRYPT_HASH_HANDLE handle = nullptr;
  ~HashObject() {
    if (handle) BCryptDestroyHash(handle);
  }
};

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  HashObject hash;
  // No buffer of our own: the system keeps the hash object's state.
  check(BCryptCreateHash(sha256_provider(), &hash.handle, nullptr, 0, nullptr, 0, 0),
        "BCryptCreateHash");
  // BCryptHashData takes at most 4 GiB minus one at a time.
  constexpr std::size_t CHUNK = 1u << 30;
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t n = std::min(CHUNK, bytes.size() - done);
    auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done));
    check(BCryptHashData(hash.handle, input, static_cast<ULONG>(n), 0), "BCryptHashData");
    done += n;
  }
  unsigned char digest[32];
  check(BCryptFinishHash(hash.handle, digest, sizeof digest, 0), "BCryptFinishHash");
  return detail::lowercase_hex(digest, sizeof digest);
}

std::string random_token() {
  unsigned char bytes[24];
  check(BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG),
        "BCryptGenRandom");
  return detail::lowercase_hex(bytes, sizeof bytes);
}

}  // namespace platform
