#pragma once
// Route registration: one function per feature, each in the feature's own
// file; register_routes calls them all.
#include "collector/collector.h"
#include "http/route_table.h"
#include "http/server.h"
#include "replay_collector/page_files.h"

namespace replay_collector {

void register_routes(RouteTable& table, Collector& collector, const PageFiles& pages,
                     ExclusiveServer& server);

// GET /api/state.
void register_state_routes(RouteTable& table, Collector& collector);

// GET of each page file (PAGE_FILES).
void register_page_routes(RouteTable& table, const PageFiles& pages);

// POST /api/exit.
void register_exit_route(RouteTable& table, Collector& collector, ExclusiveServer& server);

// Collection run: POST /api/collect, POST /api/stop.
void register_run_routes(RouteTable& table, Collector& collector);

// The run's outcomes for the page: GET /api/run-outcomes.
void register_run_outcome_route(RouteTable& table, Collector& collector);

// Discovery and scan: GET /collector-status, POST /matches, /api/discover, /api/scan.
void register_discovery_routes(RouteTable& table, Collector& collector);

// Archive folder: POST /api/output, /api/directories, /api/folder, /api/extension-folder.
void register_folder_routes(RouteTable& table, Collector& collector);

// Upload tickets: POST /api/upload-ticket, GET /api/ticket, /api/claim-ticket, /api/export.
void register_ticket_routes(RouteTable& table, Collector& collector);

// Rank records: GET /exports/collector_history.csv, /exports/collector_records.json.
void register_record_export_routes(RouteTable& table, Collector& collector);

// The picture of an archived match: GET /api/match-map.
void register_match_map_route(RouteTable& table, Collector& collector);

// The replay viewer's tracks of an archived match: GET /api/replay-tracks.
void register_replay_tracks_route(RouteTable& table, Collector& collector);

}  // namespace replay_collector
