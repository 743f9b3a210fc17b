// The Windows data protection API as the upload token uses it.
#include "platform/data_protection.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WindowsDataProtection, WhatIsProtectedComesBackExactlyForTheSameUser) {
  DataProtection& protection = user_data_protection();
  ASSERT_TRUE(protection.available());
  for (const std::string& plain : {std::string("upload-token-123"), std::string("토큰 ✓"),
                                   std::string("\0\x01\xff", 3), std::string()}) {
    const auto sealed = protection.protect(plain);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(sealed->find(plain.empty() ? std::string("\x7f\x7f\x7f") : plain), std::string::npos);
    EXPECT_EQ(protection.unprotect(*sealed), plain);
  }
}

TEST(WindowsDataProtection, BytesThatWereNotProtectedHereAreRefused) {
  DataProtection& protection = user_data_protection();
  const auto sealed = protection.protect("upload-token-123");
  ASSERT_TRUE(sealed.has_value());
  std::string tampered = *sealed;
  tampered[tampered.size() - 5] ^= 0x20;
  EXPECT_FALSE(protection.unprotect(tampered).has_value());
  EXPECT_FALSE(protection.unprotect(sealed->substr(0, sealed->size() / 2)).has_value());
  EXPECT_FALSE(protection.unprotect("not a protected blob at all").has_value());
  EXPECT_FALSE(protection.unprotect("").has_value());
}

}  // namespace
}  // namespace platform
