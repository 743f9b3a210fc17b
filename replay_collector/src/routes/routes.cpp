/*
 * Fills the route table by passing it to each feature's register function in turn. The handlers
 * keep references to the collector, the page files or the server, so these must outlive the table.
 */
#include "routes/routes.h"

namespace replay_collector {

void register_routes(RouteTable& table, Collector& collector, const PageFiles& pages,
                     ExclusiveServer& server) {
  register_state_routes(table, collector);

  register_record_export_routes(table, collector);
  register_match_map_route(table, collector);
  register_replay_tracks_route(table, collector);

  register_page_routes(table, pages);

  register_run_routes(table, collector);
  register_run_outcome_route(table, collector);
  register_discovery_routes(table, collector);

  register_exit_route(table, collector, server);

  register_folder_routes(table, collector);

  register_ticket_routes(table, collector);
}

}  // namespace replay_collector
