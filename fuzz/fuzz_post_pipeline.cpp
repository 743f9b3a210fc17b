// One request through the HTTP layer as the service serves it: the head, the
// Host check, the guard of the route's class, the body's length, reading and
// JSON parsing, and what the routes read of the body and the query. The
// routes here have the real paths and guards but act on nothing: their
// reading is done by the same functions as in the service.
#include <cstdint>
#include <string>

#include "chunked_input.h"
#include "collector_metadata/identity.h"
#include "collector_metadata/value_rules.h"
#include "common/clock.h"
#include "common/errors.h"
#include "http/handler.h"
#include "http/query_string.h"
#include "http/server.h"
#include "replay_collector/page_files.h"
#include "runs/hand_over.h"
#include "runs/match_links.h"

namespace {

using namespace replay_collector;

// Both ends of a connection in one object: requests come from the fuzz input, replies gather in
// output. When the reader asks for plenty, pieces run 1, 2, 4, 8 bytes and so on, starting small
// again after about 4093 bytes.
class InputConnection : public fuzz::ChunkedInput, public ByteSink {
 public:
  InputConnection(const std::uint8_t* data, std::size_t size)
      : fuzz::ChunkedInput(data, size, 4093) {}
  void write_all(std::string_view bytes) override { output.append(bytes); }
  std::string output;
};

// Takes the values in a hand-over's order: the match IDs come first, because the rank items are
// captured against them. Without usable IDs the answer is 403 and nothing more is read.
void read_hand_over(Handler& handler) {
  using collector_metadata::member;
  (void)query_text(handler.query(), "nonce");
  const common::Json& body = handler.body();
  const auto ids = handed_over_ids(member(body, "match_ids"));
  if (!ids) return handler.respond_error(403, "대기 중인 요청이 아닙니다.");
  // Empty rank items are passed on as an empty array, so capture gets one form for "none".
  const common::Json& ranks = member(body, "rank_matches");
  (void)collector_metadata::capture(
      member(body, "collector"),
      collector_metadata::is_empty(ranks) ? common::Json::array() : ranks, *ids);
}

void read_collect(Handler& handler) {
  const common::Json& body = handler.body();
  // Missing links, or links that are no string, become a single byte that is not valid UTF-8, so
  // parse_ids runs on every body that gets here.
  const auto links = body.find("links");
  (void)parse_ids(links != body.end() && links->is_string() ? links->get<std::string>() : "\xff");
  (void)collector_metadata::manual_identity(body.value("nickname", common::Json("")));
}

// The values are read only to exercise the query parser; the reply is the same for any query.
void read_ticket_query(Handler& handler) {
  (void)query_text(handler.query(), "ticket");
  (void)query_text(handler.query(), "match_id");
  handler.respond(200, common::Json{{"matches", common::Json::array()}});
}

// Pairs each path with the guard that a request must pass before its function runs. The functions
// either read input, send an empty object or do nothing, so no input can start real work.
RouteTable make_routes() {
  RouteTable routes;
  const auto replies = [](Handler& handler) { handler.respond(200, common::Json::object()); };
  // Sends no reply of its own, which is one reason the final check accepts an empty output.
  const auto nothing = [](Handler&) {};
  routes.add(Method::get, "/collector-status", Guard::extension, replies);
  routes.add(Method::get, "/api/state", Guard::host_only, replies);
  for (const char* path : {"/api/export", "/api/ticket", "/api/claim-ticket", "/api/match-map"}) {
    routes.add(Method::get, path, Guard::host_only, answering_failures(read_ticket_query, 160));
  }
  for (const char* path : {"/exports/collector_history.csv", "/exports/collector_records.json"}) {
    routes.add(Method::get, path, Guard::host_only, replies);
  }
  for (const PageFile& page : PAGE_FILES) {
    routes.add(Method::get, std::string(page.path), Guard::host_only, replies);
  }
  routes.add(Method::post, "/matches", Guard::extension, read_hand_over);
  routes.add(Method::post, "/api/collect", Guard::page, read_collect);
  routes.add(Method::post, "/api/scan", Guard::page_or_extension, nothing);
  for (const char* path : {"/api/discover", "/api/output", "/api/upload-ticket", "/api/directories",
                           "/api/stop", "/api/extension-folder", "/api/folder", "/api/exit"}) {
    routes.add(Method::post, path, Guard::page, nothing);
  }
  return routes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once and shared by all inputs of the process; the connection and the handler are new for
  // each.
  static const RouteTable routes = make_routes();
  static common::ManualClock clock;
  InputConnection connection(data, size);
  const ServerContext context{routes, PORT, clock};
  // The same object is passed twice, as the source of the request and as the sink for the reply.
  Handler handler(connection, connection, context);
  handler.handle();
  // Silence is allowed, but whatever is sent has to begin with a status line, so a body or header
  // written ahead of it stops the fuzzer.
  if (!connection.output.empty() && connection.output.rfind("HTTP/1.0 ", 0) != 0) __builtin_trap();
  return 0;
}
