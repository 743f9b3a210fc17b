// Upload tickets: POST /api/upload-ticket, GET /api/ticket, /api/claim-ticket
// and /api/export. A refused or unreadable ticket or export is a 400 reply.
#include "common/errors.h"
#include "http/handler.h"
#include "http/query_string.h"
#include "http/reply_format.h"
#include "routes/routes.h"

namespace replay_collector {

namespace {

constexpr std::size_t EXPORT_MESSAGE_LIMIT = 160;  // code points
constexpr std::string_view NOT_ON_TICKET = "업로드할 경기 목록에 없습니다.";

// Answers with the ticket's rows under "matches". `claim` goes to ticket_info as it is and is the
// one difference between /api/ticket (false) and /api/claim-ticket (true).
void send_rows(Handler& handler, Collector& collector, bool claim) {
  common::Json rows = collector.ticket_info(query_text(handler.query(), "ticket"), claim);
  handler.respond(200, common::Json{{"matches", std::move(rows)}});
}

// A linear search; an empty list gives false, so a ticket without rows exports nothing. Each row
// must hold "match_id", because [] on a const Json cannot add a missing key.
bool on_ticket(const common::Json& rows, const std::string& match_id) {
  for (const common::Json& row : rows) {
    if (row["match_id"] == match_id) return true;
  }
  return false;
}

// Exports one match if the ticket lists it. The rows are read with claim false, the same lookup
// that /api/ticket makes.
void send_export(Handler& handler, Collector& collector) {
  const std::string query = handler.query();
  const std::string match_id = query_text(query, "match_id");
  // The ticket check and the export take the collector lock each on their own.
  const common::Json rows = collector.ticket_info(query_text(query, "ticket"), false);
  // Thrown before export_match is called, so an ID that is not on the ticket is never exported;
  // answering_failures makes the error reply.
  if (!on_ticket(rows, match_id)) throw common::ValidationError(std::string(NOT_ON_TICKET));
  handler.respond_bytes(200, collector.export_match(match_id), JSON_CONTENT_TYPE);
}

}  // namespace

void register_ticket_routes(RouteTable& table, Collector& collector) {
  // The GET routes below expect a ticket in their "ticket" query parameter.
  table.add(Method::post, "/api/upload-ticket", Guard::page, [&collector](Handler& handler) {
    handler.respond(200, common::Json{{"ticket", collector.upload_ticket()}});
  });
  table.add(Method::get, "/api/ticket", Guard::host_only,
            answering_failures([&collector](Handler& h) { send_rows(h, collector, false); },
                               EXPORT_MESSAGE_LIMIT));
  table.add(Method::get, "/api/claim-ticket", Guard::host_only,
            answering_failures([&collector](Handler& h) { send_rows(h, collector, true); },
                               EXPORT_MESSAGE_LIMIT));
  table.add(Method::get, "/api/export", Guard::host_only,
            answering_failures([&collector](Handler& h) { send_export(h, collector); },
                               EXPORT_MESSAGE_LIMIT));
}

}  // namespace replay_collector
