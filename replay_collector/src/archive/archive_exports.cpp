/*
 * Builds the two JSON documents exported for a match, one with the rank records alone and one with
 * the records added to the replay response.
 */
#include "archive/archive_exports.h"

#include "common/utf8.h"

namespace replay_collector {

common::Json metadata_export(const std::string& match_id, const common::Json& records) {
  common::Json document = common::Json::object();
  document["collectorSchema"] = 1;
  document["matchId"] = match_id;
  document["collectors"] = records;
  return document;
}

common::Json upload_export(std::string_view body, const common::Json& records) {
  common::Json document = common::parse_json(common::skip_bom(body));
  common::Json metadata = common::Json::array();
  for (const auto& record : records) {
    // The hash is erased from a copy, because the caller's records still need it for the other
    // export.
    common::Json row = record;
    row.erase("profile_hash");
    metadata.push_back(std::move(row));
  }
  document["collectorSchema"] = 1;
  document["collectorMetadata"] = std::move(metadata);
  return document;
}

}  // namespace replay_collector
