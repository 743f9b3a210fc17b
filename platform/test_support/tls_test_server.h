#pragma once
// An in-process HTTPS server for integration tests of the HTTP client: a
// certificate authority made by the test, a server on 127.0.0.1 that records
// each request and answers from a script, and listeners that misbehave.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

struct ReceivedRequest {
  std::string request_line;
  // Header fields in the order received, names as sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// What the server does after reading one request: respond sends the bytes
// and closes; hang sends the bytes and then holds the connection silently;
// close drops the connection without a byte.
struct ScriptedReply {
  enum class Action { respond, close, hang };
  Action action = Action::respond;
  std::string bytes;
};

// A complete HTTP/1.1 answer with Content-Length and Connection: close.
ScriptedReply http_reply(int status, const std::string& body,
                         const std::vector<std::pair<std::string, std::string>>& headers = {});
ScriptedReply redirect_reply(int status, const std::string& location);

using RequestHandler = std::function<ScriptedReply(const ReceivedRequest&)>;

// Serves one connection at a time on 127.0.0.1 over TLS. A hanging
// connection is held until the server is destroyed.
class TlsTestServer {
 public:
  TlsTestServer(const ServerCertificate& certificate, RequestHandler handler);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  int port() const { return port_; }
  std::vector<ReceivedRequest> requests() const;

 private:
  void serve();
  void serve_connection(int fd);

  void* context_ = nullptr;  // SSL_CTX
  RequestHandler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};

// Accepts TCP connections and never sends or reads a byte.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
};

// A loopback port on which nothing listens (connections are refused).
int closed_port();

// Removes the proxy variables of the environment so that loopback tests
// connect directly.
void clear_proxy_environment();

}  // namespace test_support
