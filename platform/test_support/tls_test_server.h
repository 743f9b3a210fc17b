#pragma once
// The scripted test server over TLS, with a certificate authority made by the
// test (POSIX builds: OpenSSL and its command-line tool).
#include <filesystem>
#include <string>

#include "scripted_server.h"

namespace test_support {

struct ServerCertificate {
  std::filesystem::path cert_file;
  std::filesystem::path key_file;
};

// A test CA (made with the openssl command-line tool) and server
// certificates signed by it, in a temporary folder of its own that goes
// with it.
class TestCertificateAuthority {
 public:
  TestCertificateAuthority();
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;
  const std::filesystem::path& ca_file() const { return ca_cert_; }
  // A server certificate whose only names are dns_name and, when ip is not
  // empty, that IP address.
  ServerCertificate issue(const std::string& dns_name, const std::string& ip = "");

 private:
  std::filesystem::path folder_;
  std::filesystem::path ca_cert_;
  std::filesystem::path ca_key_;
  int serial_ = 0;
};

// Serves HTTPS on 127.0.0.1 with the given certificate; otherwise as
// ScriptedServer.
class TlsTestServer : public ScriptedServer {
 public:
  TlsTestServer(const ServerCertificate& certificate, RequestHandler handler);
};

}  // namespace test_support
