#include <thread>

#include "http/handler.h"
#include "routes/routes.h"

namespace replay_collector {

void register_exit_route(RouteTable& table, Collector& collector, ExclusiveServer& server) {
  table.add(Method::post, "/api/exit", Guard::page, [&collector, &server](Handler& handler) {
    collector.stop();
    // The reply is written before the loop is asked to end, so that it is on
    // its way before the process can end.
    handler.respond(200, common::Json{{"ok", true}});
    std::thread([&server] { server.shutdown(); }).detach();
  });
}

}  // namespace replay_collector
