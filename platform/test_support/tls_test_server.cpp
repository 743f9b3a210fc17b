#include "tls_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace test_support {
namespace fs = std::filesystem;
namespace {

void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("command failed: " + command);
  }
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A listening TCP socket on 127.0.0.1 with a port chosen by the system.
int listen_on_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

ReceivedRequest parse_head(const std::string& head) {
  ReceivedRequest request;
  std::size_t start = 0;
  bool first = true;
  while (start < head.size()) {
    std::size_t end = head.find("\r\n", start);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    if (first) {
      request.request_line = line;
      first = false;
      continue;
    }
    const auto colon = line.find(':');
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  return request;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
  folder_ =
      fs::temp_directory_path() / ("collector-test-ca-" + std::to_string(std::random_device()()));
  fs::create_directories(folder_);
  ca_cert_ = folder_ / "ca.pem";
  ca_key_ = folder_ / "ca.key";
  const fs::path config = folder_ / "ca.cnf";
  write_text(config,
             "[req]\ndistinguished_name = dn\nx509_extensions = ca\nprompt = no\n"
             "[dn]\nCN = Collector Test CA\n"
             "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
             "subjectKeyIdentifier = hash\n");
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -config " +
      quoted(config) + " -keyout " + quoted(ca_key_) + " -out " + quoted(ca_cert_));
}

TestCertificateAuthority::~TestCertificateAuthority() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

ServerCertificate TestCertificateAuthority::issue(const std::string& dns_name,
                                                  const std::string& ip) {
  const std::string stem = "server" + std::to_string(++serial_);
  ServerCertificate result{folder_ / (stem + ".pem"), folder_ / (stem + ".key")};
  const fs::path config = folder_ / (stem + ".cnf");
  const fs::path request = folder_ / (stem + ".csr");
  write_text(config, "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = " + dns_name +
                         "\n[server]\nbasicConstraints = CA:FALSE\n"
                         "keyUsage = critical,digitalSignature\nextendedKeyUsage = serverAuth\n"
                         "subjectAltName = DNS:" +
                         dns_name + (ip.empty() ? "" : ",IP:" + ip) + "\n");
  run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -config " +
      quoted(config) + " -keyout " + quoted(result.key_file) + " -out " + quoted(request));
  run("openssl x509 -req -days 2 -set_serial " + std::to_string(100 + serial_) + " -in " +
      quoted(request) + " -CA " + quoted(ca_cert_) + " -CAkey " + quoted(ca_key_) + " -extfile " +
      quoted(config) + " -extensions server -out " + quoted(result.cert_file));
  return result;
}

ScriptedReply http_reply(int status, const std::string& body,
                         const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Test\r\n";
  for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
  bytes += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  bytes += body;
  return ScriptedReply{ScriptedReply::Action::respond, std::move(bytes)};
}

ScriptedReply redirect_reply(int status, const std::string& location) {
  return http_reply(status, "moved", {{"Location", location}});
}

TlsTestServer::TlsTestServer(const ServerCertificate& certificate, RequestHandler handler)
    : handler_(std::move(handler)) {
  // A client that stops reading early must not kill the test process.
  std::signal(SIGPIPE, SIG_IGN);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context || SSL_CTX_use_certificate_chain_file(context, certificate.cert_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, certificate.key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
    SSL_CTX_free(context);
    throw std::runtime_error("cannot set up the TLS test server");
  }
  context_ = context;
  listener_ = listen_on_loopback(port_);
  thread_ = std::thread([this] { serve(); });
}

TlsTestServer::~TlsTestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  thread_.join();
  ::close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::vector<ReceivedRequest> TlsTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TlsTestServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    serve_connection(fd);
    ::close(fd);
  }
}

void TlsTestServer::serve_connection(int fd) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) != 1) {
    ERR_clear_error();
    SSL_free(ssl);
    return;
  }
  std::string data;
  char buffer[16384];
  std::size_t head_end;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  if (head_end != std::string::npos) {
    ReceivedRequest request = parse_head(data.substr(0, head_end));
    std::size_t length = 0;
    for (const auto& [name, value] : request.headers) {
      if (lower(name) == "content-length") length = std::stoul(value);
    }
    request.body = data.substr(head_end + 4);
    while (request.body.size() < length) {
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) break;
      request.body.append(buffer, static_cast<std::size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const ScriptedReply reply = handler_(request);
    if (reply.action != ScriptedReply::Action::close) {
      std::size_t sent = 0;
      while (sent < reply.bytes.size()) {
        const int n =
            SSL_write(ssl, reply.bytes.data() + sent,
                      static_cast<int>(std::min<std::size_t>(reply.bytes.size() - sent, 1 << 16)));
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
    }
    if (reply.action == ScriptedReply::Action::respond) {
      SSL_shutdown(ssl);
    } else if (reply.action == ScriptedReply::Action::hang) {
      std::unique_lock lock(mutex_);
      stopped_.wait(lock, [this] { return stopping_.load(); });
    }
  }
  ERR_clear_error();
  SSL_free(ssl);
}

SilentListener::SilentListener() { listener_ = listen_on_loopback(port_); }

SilentListener::~SilentListener() { ::close(listener_); }

int closed_port() {
  int port = 0;
  ::close(listen_on_loopback(port));
  return port;
}

void clear_proxy_environment() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
}

}  // namespace test_support
