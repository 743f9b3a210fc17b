#pragma once
// One request on one connection: reads the head, applies the Host check and
// the guard of the route's class, runs the POST pipeline, and gives the route
// what it needs to answer.
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/json.h"
#include "http/request_head.h"
#include "http/route_table.h"

namespace replay_collector {

inline constexpr std::size_t MAX_POST_BODY = 100000;
inline constexpr std::size_t POST_MESSAGE_LIMIT = 180;  // code points

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all bytes; a peer that has gone away is given up silently.
  virtual void write_all(std::string_view bytes) = 0;
};

struct ServerContext {
  const RouteTable& routes;
  unsigned short port;  // the bound port
  common::Clock& clock;
};

class Handler {
 public:
  Handler(ByteSource& in, ByteSink& out, const ServerContext& context);
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;

  // Serves the connection's one request. A failure that no guard or route
  // answers leaves the connection without any reply; it is reported on the
  // standard error stream.
  void handle();

  std::string path() const { return head_.path(); }
  // The raw query text after "?", not decoded.
  std::string query() const { return head_.query(); }
  // The Origin is the page origin: a route open to both the page and the
  // extension tells its callers apart by it.
  bool from_page() const;
  // POST: the request's JSON object. GET: null.
  const common::Json& body() const { return body_; }

  // One reply: a JSON value serialised in the compact form, non-ASCII as is.
  void respond(int status, const common::Json& body);
  // One reply whose body is sent unchanged.
  void respond_bytes(int status, std::string_view body, std::string_view content_type);
  // {"error": message}.
  void respond_error(int status, std::string_view message);
  // A validation or I/O failure of the route: 400 with its message cut to
  // `limit` code points, unless a reply went out already.
  void reply_failure(std::string_view message, std::size_t limit);

 private:
  bool valid_host() const;
  bool extension_origin() const;
  std::string page_origin() const;
  void serve_get();
  void serve_post();
  void run_post_route();
  std::size_t content_length() const;
  bool guard_passes(Guard guard);
  void report_failure(const char* what) const;

  RequestReader reader_;
  ByteSink& out_;
  const ServerContext& context_;
  RequestHead head_;
  common::Json body_;
  bool replied_ = false;
};

// A GET route whose validation and I/O failures become 400 error replies with
// the message cut to `limit` code points, as every POST route's do; any other
// failure still ends the request without a reply.
RouteFunction answering_failures(RouteFunction route, std::size_t limit);

}  // namespace replay_collector
