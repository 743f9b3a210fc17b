#include <cstdlib>

#include "loopback_site.h"
#include "tls_test_server.h"

namespace test_support {
namespace {

// One CA and one certificate for 127.0.0.1 per test program: making them
// takes a few runs of the openssl tool.
struct LoopbackCertificate {
  TestCertificateAuthority authority;
  ServerCertificate certificate = authority.issue("localhost", "127.0.0.1");
};

const LoopbackCertificate& loopback_certificate() {
  static const LoopbackCertificate made;
  return made;
}

}  // namespace

std::vector<std::string> loopback_schemes() { return {"http", "https"}; }

bool running_under_wine() { return false; }

void clear_proxy_environment() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
}

LoopbackSite detail::open_tls_site(RequestHandler handler) {
  const LoopbackCertificate& made = loopback_certificate();
  return LoopbackSite{"https",
                      std::make_unique<TlsTestServer>(made.certificate, std::move(handler)),
                      platform::make_http_client({.ca_file = made.authority.ca_file()})};
}

}  // namespace test_support
