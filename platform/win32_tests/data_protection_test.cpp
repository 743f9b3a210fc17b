// The Windows data protection API as the upload token uses it.
#include "platform/data_protection.h"

#include <gtest/gtest.h>

#include <cstring>

#include "system_buffer_win32.h"

namespace platform {
namespace {

TEST(WindowsDataProtection, WhatIsProtectedComesBackExactlyForTheSameUser) {
  DataProtection& protection = user_data_protection();
  ASSERT_TRUE(protection.available());
  // The third text holds a zero byte, so its length is given; without it the string would be
  // empty.
  for (const std::string& plain : {std::string("upload-token-123"), std::string("토큰 ✓"),
                                   std::string("\0\x01\xff", 3), std::string()}) {
    const auto sealed = protection.protect(plain);
    ASSERT_TRUE(sealed.has_value());
    // The sealed bytes must not contain the plain text. An empty text is found in any string, so
    // three other bytes are looked for in its place.
    EXPECT_EQ(sealed->find(plain.empty() ? std::string("\x7f\x7f\x7f") : plain), std::string::npos);
    EXPECT_EQ(protection.unprotect(*sealed), plain);
  }
}

TEST(WindowsDataProtection, BytesThatWereNotProtectedHereAreRefused) {
  DataProtection& protection = user_data_protection();
  const auto sealed = protection.protect("upload-token-123");
  ASSERT_TRUE(sealed.has_value());
  std::string tampered = *sealed;
  // Flips one bit near the end. The result has to be an empty optional, not altered text, and the
  // same goes for half a blob, foreign bytes and no bytes.
  tampered[tampered.size() - 5] ^= 0x20;
  EXPECT_FALSE(protection.unprotect(tampered).has_value());
  EXPECT_FALSE(protection.unprotect(sealed->substr(0, sealed->size() / 2)).has_value());
  EXPECT_FALSE(protection.unprotect("not a protected blob at all").has_value());
  EXPECT_FALSE(protection.unprotect("").has_value());
}

// What the release of a system buffer found in it.
std::string released_bytes;

// Stands in for the system's release function. It copies the 12 bytes before freeing them, because
// they cannot be read afterwards; the length must match the buffer in the test.
void note_and_release(void* memory) {
  released_bytes.assign(static_cast<const char*>(memory), 12);
  delete[] static_cast<unsigned char*>(memory);
}

TEST(WindowsDataProtection, TheSystemsBufferIsWipedBeforeItIsReleased) {
  auto* buffer = new unsigned char[12];
  std::memcpy(buffer, "upload-token", 12);
  released_bytes.clear();
  // The copy returned holds the text, while the release function already sees twelve zero bytes.
  EXPECT_EQ(take_local_buffer(buffer, 12, note_and_release), "upload-token");
  EXPECT_EQ(released_bytes, std::string(12, '\0'));
  // Nothing to copy: nothing read or released.
  released_bytes = "untouched";
  EXPECT_EQ(take_local_buffer(nullptr, 0, note_and_release), "");
  EXPECT_EQ(released_bytes, "untouched");
}

}  // namespace
}  // namespace platform
