// GET /api/replay-tracks?match_id=...: what the page's replay viewer plays,
// read on request. Its refusals are 400 error replies, as the page's own
// requests get.
#include "http/handler.h"
#include "http/query_string.h"
#include "routes/routes.h"

namespace replay_collector {

void register_replay_tracks_route(RouteTable& table, Collector& collector) {
  table.add(Method::get, "/api/replay-tracks", Guard::host_only,
            answering_failures(
                [&collector](Handler& handler) {
                  handler.respond(200,
                                  collector.replay_tracks(query_text(handler.query(), "match_id")));
                },
                POST_MESSAGE_LIMIT));
}

}  // namespace replay_collector
