// Upload tickets and the export of one match. Each operation runs under the
// collector lock as a whole, so a ticket always sees one archive folder.
#include "collector/collector.h"
#include "common/errors.h"
#include "platform/utf8_path.h"
#include "tickets/match_export.h"

namespace replay_collector {

namespace {

constexpr std::string_view UPLOAD_BUSY = "수집이 끝난 뒤 업로드하세요.";
constexpr std::string_view NOTHING_COLLECTED = "먼저 경기를 수집하세요.";

}  // namespace

std::string Collector::upload_ticket() {
  std::lock_guard guard(lock_);
  if (busy_) throw common::ValidationError(std::string(UPLOAD_BUSY));
  std::vector<std::string> ids = ticket_matches(run_.last_result, entries_);
  if (ids.empty()) throw common::ValidationError(std::string(NOTHING_COLLECTED));
  return tickets_.issue(std::move(ids), platform::path_to_utf8(output_),
                        clock_.monotonic_seconds());
}

common::Json Collector::ticket_info(const std::string& token, bool claim) {
  std::lock_guard guard(lock_);
  const UploadTicket& ticket =
      tickets_.open(token, platform::path_to_utf8(output_), clock_.monotonic_seconds(), claim);
  common::Json rows = common::Json::array();
  for (const std::string& id : ticket.ids) {
    // Only an index edited outside the program loses an entry; its match can
    // no longer be exported, so it is not offered.
    const std::optional<common::Json> entry = entries_.entry(id);
    if (!entry) continue;
    const auto field = [&entry](const char* key) {
      return entry->is_object() ? entry->value(key, common::Json()) : common::Json();
    };
    rows.push_back(
        {{"match_id", id}, {"map_name", field("map_name")}, {"players", field("players")}});
  }
  return rows;
}

std::string Collector::export_match(const std::string& match_id) {
  std::lock_guard guard(lock_);
  return match_export(output_, archived_entry_locked(match_id));
}

}  // namespace replay_collector
