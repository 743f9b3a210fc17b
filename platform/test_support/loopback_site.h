#pragma once
// A scripted loopback server together with this system's HTTP client set up
// to reach it, for each scheme the build can test: plain HTTP everywhere, and
// HTTPS with a client that trusts the test CA where TLS test servers exist.
#include <memory>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "scripted_server.h"

namespace test_support {

struct LoopbackSite {
  std::string scheme;
  std::unique_ptr<ScriptedServer> server;
  std::unique_ptr<platform::HttpClient> client;

  // scheme://127.0.0.1:port followed by the target ("/path?query").
  std::string url(const std::string& target) const;
};

std::vector<std::string> loopback_schemes();

// A GET of the URL whose connect and idle waits are short enough for tests
// that wait for a time-out.
platform::HttpRequest get_with_short_waits(const std::string& url);

// True when the test runs under Wine, whose WinHTTP differs from Windows'
// where a test must say so.
bool running_under_wine();

LoopbackSite open_loopback_site(const std::string& scheme, RequestHandler handler);

namespace detail {
// The "https" site, where the system has one.
LoopbackSite open_tls_site(RequestHandler handler);
}  // namespace detail

}  // namespace test_support
