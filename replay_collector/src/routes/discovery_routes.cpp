// The companion extension's routes (GET /collector-status, POST /matches) and
// the two page commands that wait for it (POST /api/discover, /api/scan).
#include "collector_metadata/value_rules.h"
#include "common/version.h"
#include "http/handler.h"
#include "http/query_string.h"
#include "routes/routes.h"

namespace replay_collector {

namespace {

constexpr int METADATA_SCHEMA = 1;
constexpr std::string_view NOT_PENDING = "대기 중인 요청이 아닙니다.";

}  // namespace

void register_discovery_routes(RouteTable& table, Collector& collector) {
  table.add(Method::get, "/collector-status", Guard::extension, [&collector](Handler& handler) {
    const std::optional<std::string> nonce = collector.pending_nonce();
    common::Json status = common::Json::object();
    status["collector"] = common::VERSION;
    status["metadata_schema"] = METADATA_SCHEMA;
    status["nonce"] = nonce ? common::Json(*nonce) : common::Json(nullptr);
    handler.respond(200, status);
  });
  table.add(Method::post, "/matches", Guard::extension, [&collector](Handler& handler) {
    using collector_metadata::member;
    const common::Json& body = handler.body();
    // One reply for every refusal, so a caller learns nothing about why.
    if (!collector.receive(query_text(handler.query(), "nonce"), member(body, "match_ids"),
                           member(body, "collector"), member(body, "rank_matches"))) {
      handler.respond_error(403, NOT_PENDING);
    }
  });
  table.add(Method::post, "/api/discover", Guard::page,
            [&collector](Handler&) { collector.start(std::nullopt, DISCOVERY_SECONDS); });
  table.add(Method::post, "/api/scan", Guard::page_or_extension, [&collector](Handler& handler) {
    collector.start(std::nullopt, SCAN_SECONDS, "", true,
                    handler.from_page() ? RunOrigin::page : RunOrigin::extension);
  });
}

}  // namespace replay_collector
