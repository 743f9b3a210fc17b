// GET /exports/collector_history.csv and /exports/collector_records.json.
#include "collector_metadata/record_exports.h"
#include "http/handler.h"
#include "routes/routes.h"

namespace replay_collector {

void register_record_export_routes(RouteTable& table, Collector& collector) {
  for (const auto& file : collector_metadata::RECORD_EXPORTS) {
    table.add(Method::get, std::string(file.route), Guard::host_only,
              [&collector, &file](Handler& handler) {
                // Read without the lock: the files are replaced by a rename,
                // so this sees the old or the new file whole.
                const auto bytes = collector_metadata::read_record_export(
                    collector.archive_folder() / file.file_name);
                if (!bytes) {
                  handler.respond_error(404, collector_metadata::NO_RECORDS_MESSAGE);
                  return;
                }
                handler.respond_bytes(200, *bytes, file.content_type);
              });
  }
}

}  // namespace replay_collector
