// The redirect policy shared by both clients, against a scripted exchange:
// which Location targets a chain may move to.
#include "http_redirects.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::detail {
namespace {

// Schemes compare without regard to case, so HTTPS to https is followed and https to HTTP is not.
// A refused target is no exception: the caller gets the redirect reply itself, here the 302.
TEST(HttpRedirects, AChainNeverLeavesHttpsForPlainHttpNorHttpForAnotherScheme) {
  struct Case {
    const char* from;
    const char* to;
    bool followed;
  };
  for (const Case& c : {Case{"https://a.example/x", "https://b.example/y", true},
                        Case{"http://a.example/x", "https://a.example/y", true},
                        Case{"http://a.example/x", "http://b.example/y", true},
                        Case{"HTTPS://a.example/x", "https://a.example/y", true},
                        Case{"https://a.example/x", "http://a.example/y", false},
                        Case{"https://a.example/x", "HTTP://a.example/y", false},
                        Case{"http://a.example/x", "ftp://a.example/y", false},
                        Case{"https://a.example/x", "file:///etc/passwd", false}}) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    std::vector<std::string> visited;
    HttpRequest request;
    request.url = c.from;
    // High enough that the limit never ends a chain here, only the scheme rule.
    request.max_redirects = 10;
    const HttpResponse response = follow_redirects(request, [&](const HttpRequest& hop) {
      visited.push_back(hop.url);
      // The hop is recorded before this test, so size 1 means the first request, which is
      // redirected to the target; a second one arrives.
      return visited.size() == 1 ? HopReply{302, "moved", c.to} : HopReply{200, "arrived", ""};
    });
    EXPECT_EQ(response.status, c.followed ? 200 : 302);
    EXPECT_EQ(visited.size(), c.followed ? 2u : 1u);
  }
}

TEST(HttpRedirects, ASecondHopKeepsTheRuleOfTheHopBeforeIt) {
  // http -> https is fine, but the https hop may not fall back to http.
  std::vector<std::string> chain = {"http://a.example/1", "https://a.example/2",
                                    "http://a.example/3"};
  std::size_t calls = 0;
  HttpRequest request;
  request.url = chain[0];
  request.max_redirects = 10;
  // calls goes up before the reply is built, so each Location is the next entry. The second reply
  // names chain[2], which is refused; calls stays at 2 and chain[3] is never read.
  const HttpResponse response = follow_redirects(request, [&](const HttpRequest& hop) {
    EXPECT_EQ(hop.url, chain[calls]);
    ++calls;
    return HopReply{301, "", chain[calls]};
  });
  EXPECT_EQ(response.status, 301);
  EXPECT_EQ(calls, 2u);
}

}  // namespace
}  // namespace platform::detail
