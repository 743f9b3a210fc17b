// GET /api/run-outcomes: the current or the last run as data (its kind, who
// started it, the match under way, each match's outcome), so the page never
// has to read them out of the activity log's lines.
#include "http/handler.h"
#include "routes/routes.h"

namespace replay_collector {

void register_run_outcome_route(RouteTable& table, Collector& collector) {
  table.add(Method::get, "/api/run-outcomes", Guard::host_only,
            [&collector](Handler& handler) { handler.respond(200, collector.run_outcomes()); });
}

}  // namespace replay_collector
