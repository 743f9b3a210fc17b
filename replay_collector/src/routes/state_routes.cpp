#include "http/handler.h"
#include "routes/routes.h"

namespace replay_collector {

void register_state_routes(RouteTable& table, Collector& collector) {
  table.add(Method::get, "/api/state", Guard::host_only,
            [&collector](Handler& handler) { handler.respond(200, collector.state()); });
}

}  // namespace replay_collector
