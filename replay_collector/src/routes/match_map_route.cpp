// GET /api/match-map?match_id=...: the picture of an archived match, drawn on
// request. Its refusals are 400 error replies, as the page's own requests get.
#include <string_view>

#include "http/handler.h"
#include "http/query_string.h"
#include "routes/routes.h"

namespace replay_collector {

namespace {

constexpr std::string_view SVG_CONTENT_TYPE = "image/svg+xml; charset=utf-8";

}  // namespace

void register_match_map_route(RouteTable& table, Collector& collector) {
  table.add(Method::get, "/api/match-map", Guard::host_only,
            answering_failures(
                [&collector](Handler& handler) {
                  const std::string svg =
                      collector.match_map(query_text(handler.query(), "match_id"));
                  handler.respond_bytes(200, svg, SVG_CONTENT_TYPE);
                },
                POST_MESSAGE_LIMIT));
}

}  // namespace replay_collector
