/*
 * Checks that split_url cuts a URL into the same five parts as Python's urlsplit, and that user
 * name, password and host name are then taken from the netloc part.
 */
#include "common/url_split.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace common {
namespace {

TEST(SplitUrl, SplitsLikeUrlsplit) {
  const struct {
    const char* url;
    const char* scheme;
    const char* netloc;
    const char* path;
    const char* query;
    const char* fragment;
  } cases[] = {
      {"https://host/a/b?q=1#f", "https", "host", "/a/b", "q=1", "f"},
      {"HTTPS://Host:443", "https", "Host:443", "", "", ""},
      {"https://host#frag?x", "https", "host", "", "", "frag?x"},
      {"https://host?x#y/z", "https", "host", "", "x", "y/z"},
      {"https://u:p@host/p", "https", "u:p@host", "/p", "", ""},
      {" \x01https://h/p", "https", "h", "/p", "", ""},
      {"https://h/a\tb", "https", "h", "/ab", "", ""},
      {"1http://h/p", "", "", "1http://h/p", "", ""},
      {"/relative/path", "", "", "/relative/path", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const SplitUrl url = split_url(c.url);
    EXPECT_EQ(url.scheme, c.scheme);
    EXPECT_EQ(url.netloc, c.netloc);
    EXPECT_EQ(url.path, c.path);
    EXPECT_EQ(url.query, c.query);
    EXPECT_EQ(url.fragment, c.fragment);
  }
}

TEST(SplitUrl, UserInformationAndHostName) {
  const SplitUrl plain = split_url("https://Example.COM:8080/x");
  EXPECT_EQ(plain.hostname(), "example.com");
  EXPECT_EQ(plain.username(), std::nullopt);
  EXPECT_EQ(plain.password(), std::nullopt);

  // The last "@" ends the user information and the first ":" in it ends the user name.
  const SplitUrl full = split_url("https://me:se:cret@a@HOST/x");
  EXPECT_EQ(full.username(), "me");
  EXPECT_EQ(full.password(), "se:cret@a");
  EXPECT_EQ(full.hostname(), "host");

  // Present but empty differs from absent: "@host" has the user name "", a URL without "@" has
  // none.
  EXPECT_EQ(split_url("https://@host").username(), "");
  EXPECT_EQ(split_url("https://:@host").password(), "");
  EXPECT_EQ(split_url("https://[::1]:80/").hostname(), "::1");
  EXPECT_EQ(split_url("https://:80/").hostname(), std::nullopt);
  EXPECT_EQ(split_url("https://\xC4\xB0X/").hostname(), "i\xCC\x87x");
}

TEST(SplitUrl, UnbalancedBracketInTheHostFails) {
  // The brackets are checked within the netloc only, user information included.
  for (const char* url : {"https://[::1/x", "http://host]/", "https://u@[bad"}) {
    EXPECT_THROW(split_url(url), ValidationError) << url;
  }
  EXPECT_NO_THROW(split_url("https://host/[x"));  // brackets in the path do not matter
}

}  // namespace
}  // namespace common
