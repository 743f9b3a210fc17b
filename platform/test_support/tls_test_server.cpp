/*
 * Adds TLS to the scripted server and makes the certificates for it by running the openssl tool. A
 * TestCertificateAuthority writes its key and certificate into a temporary folder, and issue()
 * signs server certificates with them. TlsTestServer gives such a certificate to a TlsTransport,
 * which completes the handshake on each accepted socket before the ordinary session reads the
 * request. The authority's folder must still exist when a server is constructed, as that is when
 * the files are loaded.
 */
#include "tls_test_server.h"

#include <asio/ssl.hpp>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "scripted_session.h"

namespace test_support {
namespace fs = std::filesystem;

namespace detail {

using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;

// Session<TlsStream> uses this specialisation, so it has to come before the transport that
// instantiates that session.
template <>
struct StreamTraits<TlsStream> {
  static asio::ip::tcp::socket& socket(TlsStream& stream) { return stream.next_layer(); }
  // The TLS goodbye first, so that the client sees a clean end of the body.
  static void finish(TlsStream& stream, std::shared_ptr<void> owner) {
    // The stream is a member of the session, so the handler holds owner to keep both alive until
    // the shutdown ends. The socket is closed whatever the outcome.
    stream.async_shutdown([&stream, owner](const asio::error_code&) {
      asio::error_code ignored;
      stream.next_layer().close(ignored);
    });
  }
};

namespace {

class TlsTransport : public Transport {
 public:
  explicit TlsTransport(const ServerCertificate& certificate) {
    context_.use_certificate_chain_file(certificate.cert_file.string());
    context_.use_private_key_file(certificate.key_file.string(), asio::ssl::context::pem);
  }

  void serve(asio::ip::tcp::socket socket, ServerState& state) override {
    auto session =
        std::make_shared<Session<TlsStream>>(TlsStream(std::move(socket), context_), state);
    // The handler owns the session during the handshake. If that fails, the last reference goes,
    // the connection closes and no request is recorded.
    session->stream().async_handshake(asio::ssl::stream_base::server,
                                      [session](const asio::error_code& error) {
                                        if (!error) session->start();
                                      });
  }

 private:
  asio::ssl::context context_{asio::ssl::context::tls_server};
};

}  // namespace
}  // namespace detail

namespace {

void run(const std::string& command) {
  // A missing tool also gives a non-zero status from the shell, so it is reported here like a
  // failed command.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("command failed: " + command);
  }
}

// The quotes keep a path with spaces as one argument for the shell.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
  // The random number keeps test programs that run at the same time out of each other's folders.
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
  // -nodes leaves the key unencrypted, so that no step stops to ask for a passphrase.
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -config " +
      quoted(config) + " -keyout " + quoted(ca_key_) + " -out " + quoted(ca_cert_));
}

TestCertificateAuthority::~TestCertificateAuthority() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

ServerCertificate TestCertificateAuthority::issue(const std::string& dns_name,
                                                  const std::string& ip) {
  // The counter keeps files and serial numbers apart: the first call makes server1.* with serial
  // 101, the second server2.* with 102.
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
  // The extensions are named at the signing step, since that is where they enter the certificate.
  run("openssl x509 -req -days 2 -set_serial " + std::to_string(100 + serial_) + " -in " +
      quoted(request) + " -CA " + quoted(ca_cert_) + " -CAkey " + quoted(ca_key_) + " -extfile " +
      quoted(config) + " -extensions server -out " + quoted(result.cert_file));
  return result;
}

TlsTestServer::TlsTestServer(const ServerCertificate& certificate, RequestHandler handler)
    : ScriptedServer(std::move(handler), std::make_unique<detail::TlsTransport>(certificate)) {}

}  // namespace test_support
