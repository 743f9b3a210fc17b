// Location headers resolved against the URL that answered, with the examples
// of RFC 3986 section 5.4 that matter for redirects.
#include "url_reference.h"

#include <gtest/gtest.h>

namespace platform::detail {
namespace {

// The last segment of the base is "d;p", so a plain name replaces that and keeps /b/c/.
TEST(UrlReference, ResolvesLikeTheStandardExamples) {
  const std::string base = "http://a/b/c/d;p?q";
  struct Case {
    const char* reference;
    const char* expected;
  };
  // Fragments are dropped from each result, since they are not sent to a server: "#s" gives the
  // base itself. Surplus ".." steps stop at the root, and "g;x=1" is removed by ".." as one
  // segment, parameters included.
  for (const Case& c :
       {Case{"g:h", "g:h"},
        Case{"g", "http://a/b/c/g"},
        Case{"./g", "http://a/b/c/g"},
        Case{"g/", "http://a/b/c/g/"},
        Case{"/g", "http://a/g"},
        Case{"//g", "http://g"},
        Case{"?y", "http://a/b/c/d;p?y"},
        Case{"g?y", "http://a/b/c/g?y"},
        Case{"#s", "http://a/b/c/d;p?q"},
        Case{"g#s", "http://a/b/c/g"},
        Case{"", "http://a/b/c/d;p?q"},
        Case{".", "http://a/b/c/"},
        Case{"..", "http://a/b/"},
        Case{"../g", "http://a/b/g"},
        Case{"../..", "http://a/"},
        Case{"../../../g", "http://a/g"},
        Case{"/./g", "http://a/g"},
        Case{"g/../h", "http://a/b/c/h"},
        Case{"g;x=1/../y", "http://a/b/c/y"},
        Case{"https://other.example:8443/x?y#z", "https://other.example:8443/x?y"}}) {
    EXPECT_EQ(resolve_reference(base, c.reference), c.expected) << c.reference;
  }
}

// With no path in the base, "next" gets a slash put before it. A reference that is only a query
// replaces the old query, and no slash is added.
TEST(UrlReference, ABaseWithoutPathTakesTheReferenceBelowItsRoot) {
  EXPECT_EQ(resolve_reference("https://a.example", "next"), "https://a.example/next");
  EXPECT_EQ(resolve_reference("https://a.example:444?x", "?y"), "https://a.example:444?y");
}

}  // namespace
}  // namespace platform::detail
