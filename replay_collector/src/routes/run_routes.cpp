// POST /api/collect and POST /api/stop.
#include "common/errors.h"
#include "http/handler.h"
#include "routes/routes.h"
#include "runs/match_links.h"

namespace replay_collector {

namespace {

// The pasted text of "links". A value that is not a text is read in a form
// that can never yield a match ID (a byte that is never UTF-8), so parse_ids
// refuses it as a bad link; an absent one counts as nothing pasted.
std::string pasted_links(const common::Json& body) {
  const auto links = body.find("links");
  if (links == body.end()) return "";
  if (!links->is_string()) return "\xff";
  return links->get<std::string>();
}

}  // namespace

void register_run_routes(RouteTable& table, Collector& collector) {
  table.add(Method::post, "/api/collect", Guard::page, [&collector](Handler& handler) {
    const common::Json& body = handler.body();
    // Parsed before start, so a bad link is reported even while a run is busy.
    std::vector<std::string> ids = parse_ids(pasted_links(body));
    collector.start(std::move(ids), DISCOVERY_SECONDS, body.value("nickname", common::Json("")));
  });
  table.add(Method::post, "/api/stop", Guard::page, [&collector](Handler&) { collector.stop(); });
}

}  // namespace replay_collector
