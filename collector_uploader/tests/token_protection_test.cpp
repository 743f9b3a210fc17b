/*
 * Checks that a token survives being stored and that each refusal has its own error type.
 * protect_token passes the token through the data protection and encodes the result as Base64, and
 * read_token undoes both steps and then requires UTF-8. One test uses the system's own service,
 * and the others use FakeProtection so that they run the same on each platform.
 */
#include "collector_uploader/token_protection.h"

#include <gtest/gtest.h>

#include "common/base64.h"
#include "common/errors.h"
#include "upload_fakes.h"

namespace collector_uploader {
namespace {

using testing::FakeProtection;

constexpr const char* PROTECTION_REFUSED = "업로드 연결을 현재 Windows 계정에서 열지 못했습니다.";

// Only the named error type is caught. An exception of another type leaves the helper and fails
// the test by itself.
template <class Error, class F>
void expect_error(F&& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no failure, expected: " << message;
  } catch (const Error& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST(TokenProtection, TheSystemsOwnServiceRoundTripsOrRefusesBothDirections) {
  // Valid Base64, so the refusal at the end comes from the protection and not from decoding.
  const std::string foreign = common::base64_encode("bytes protected nowhere");
  if (platform::user_data_protection().available()) {
    // Windows: the data protection API for the user running the test.
    const std::string stored = protect_token("secret-token");
    // The stored text must not be the token in plain Base64.
    EXPECT_EQ(stored.find(common::base64_encode("secret-token")), std::string::npos);
    EXPECT_EQ(read_token(stored), "secret-token");
  } else {
    expect_error<common::ValidationError>([] { protect_token("secret-token"); },
                                          "Windows 계정 보호가 필요합니다.");
  }
  expect_error<common::IoError>([&] { read_token(foreign); }, PROTECTION_REFUSED);
}

TEST(TokenProtection, RoundTripAsTheSameUser) {
  FakeProtection protection;
  const std::string token = "tok-\xED\x95\x9C-\xF0\x9F\x94\x91";
  const std::string stored = protect_token(token, protection);
  // The fake marks bytes deterministically, so protecting the token a second time gives the bytes
  // inside the stored text.
  EXPECT_EQ(stored, common::base64_encode(*protection.protect(token)));
  EXPECT_EQ(read_token(stored, protection), token);
}

TEST(TokenProtection, RefusalsAreTheSameIoErrorBothWays) {
  FakeProtection protection;
  const std::string stored = protect_token("secret-token", protection);
  // Bytes that this user's protection did not make (another user).
  expect_error<common::IoError>([&] { read_token(common::base64_encode("OTHER:xyz"), protection); },
                                PROTECTION_REFUSED);
  // Switched off after storing, so a text that was readable before is now refused with the same
  // message as foreign bytes.
  protection.service = false;
  expect_error<common::ValidationError>([&] { protect_token("secret-token", protection); },
                                        "Windows 계정 보호가 필요합니다.");
  expect_error<common::IoError>([&] { read_token(stored, protection); }, PROTECTION_REFUSED);
}

TEST(TokenProtection, Base64IsReadLeniently) {
  FakeProtection protection;
  const std::string stored = protect_token("secret-token-1", protection);
  // The cases below cut at the padding. The fake's 6 byte mark and the 14 byte token make 20
  // bytes, which encode to 28 characters ending in one "=".
  ASSERT_NE(stored.find('='), std::string::npos);
  const std::string wrapped =
      " " + stored.substr(0, 8) + "\r\n" + stored.substr(8, 5) + "\t-_*" + stored.substr(13) + "\n";
  EXPECT_EQ(read_token(wrapped, protection), "secret-token-1");
  // The padding that completes the last group ends the text.
  EXPECT_EQ(read_token(stored + "QUJD", protection), "secret-token-1");

  // Refused are a last group without its padding, bytes outside ASCII on either side, and a single
  // leftover character, with or without padding.
  const std::string unpadded = stored.substr(0, stored.find('='));
  for (const std::string& bad : {unpadded, stored + "\xC3\xA9", "\xC3\xA9" + stored,
                                 std::string("QUJDR"), std::string("Q===")}) {
    EXPECT_THROW(read_token(bad, protection), common::ValidationError) << bad;
  }
  // The two calls are the two successful reads, so bad text is turned away before the protection
  // is asked.
  EXPECT_EQ(protection.unprotect_calls, 2) << "nothing unprotected for refused text";
}

// Unprotecting succeeds here, and the result is then refused because 0xFF cannot occur in UTF-8.
// That gives a ValidationError, not the IoError of a failed unprotect.
TEST(TokenProtection, UnprotectedBytesMustBeUtf8) {
  FakeProtection protection;
  const std::string stored = common::base64_encode(*protection.protect("tok\xFF"));
  EXPECT_THROW(read_token(stored, protection), common::ValidationError);
}

}  // namespace
}  // namespace collector_uploader
