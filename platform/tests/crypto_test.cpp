/*
 * Checks the hash against known digests, the random tokens for form and repetition, and the
 * comparison for texts that differ in one character, in length or after a null byte.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

TEST(Crypto, Sha256MatchesTheStandardVectors) {
  struct Case {
    std::string input;
    const char* digest;
  };
  // The lengths matter: 56 bytes plus the padding byte and the 8-byte length make 65, which spills
  // into a second 64-byte block, and the million bytes fill 15625 blocks.
  for (const Case& c :
       {Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
             "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Case{std::string(1000000, 'a'),
             "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        Case{std::string("\0\xff\x80", 3),
             "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211"}}) {
    EXPECT_EQ(sha256_hex(c.input), c.digest) << c.input.size() << " bytes";
  }
}

TEST(Crypto, RandomTokensAre48LowercaseHexDigitsAndDoNotRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string token = random_token();
    ASSERT_EQ(token.size(), 48u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  // A set drops duplicates, so 100 entries mean that no token came twice.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Crypto, ConstantTimeEqualComparesWholeTexts) {
  EXPECT_TRUE(constant_time_equal("", ""));
  EXPECT_TRUE(constant_time_equal("token", "token"));
  EXPECT_FALSE(constant_time_equal("token", "tokeN"));
  EXPECT_FALSE(constant_time_equal("Token", "token"));
  EXPECT_FALSE(constant_time_equal("token", "token2"));
  // The explicit length 3 keeps the null byte and what follows it; a comparison that stopped at
  // the null would call these equal.
  EXPECT_FALSE(constant_time_equal(std::string("a\0b", 3), std::string("a\0c", 3)));
}

}  // namespace
}  // namespace platform
