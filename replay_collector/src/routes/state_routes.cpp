/*
 * Answers GET /api/state with text the collector has already serialised, so it goes out as bytes
 * with an explicit JSON type.
 */
#include "http/handler.h"
#include "http/reply_format.h"
#include "routes/routes.h"

namespace replay_collector {

void register_state_routes(RouteTable& table, Collector& collector) {
  table.add(Method::get, "/api/state", Guard::host_only, [&collector](Handler& handler) {
    handler.respond_bytes(200, collector.state_text(), JSON_CONTENT_TYPE);
  });
}

}  // namespace replay_collector
