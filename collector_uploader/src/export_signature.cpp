/*
 * Reduces an export to a canonical text without its collection timestamps and hashes that text, so
 * two exports that differ just in those, in key order or in white space get the same signature.
 */
#include "collector_uploader/export_signature.h"

#include <stdexcept>

#include "common/json.h"
#include "common/json_write.h"
#include "common/utf8.h"
#include "platform/crypto.h"

namespace collector_uploader {

std::string canonical_export_text(std::string_view export_bytes) {
  common::Json document = common::parse_json(common::skip_bom(export_bytes));
  // This type is no ExpectedError, so in the upload run it ends the selection instead of counting
  // one failed export.
  if (!document.is_object()) throw std::invalid_argument("export is not a JSON object");

  common::Json rows = common::Json::array();
  if (const auto metadata = document.find("collectorMetadata"); metadata != document.end()) {
    if (!metadata->is_array()) throw std::invalid_argument("collectorMetadata is not a list");
    for (const auto& row : *metadata) {
      if (!row.is_object()) throw std::invalid_argument("collectorMetadata row is not an object");
      common::Json kept = common::Json::object();
      for (auto it = row.begin(); it != row.end(); ++it) {
        // Only the row's own members are compared; the same names deeper inside a value stay.
        if (it.key() != "collected_at" && it.key() != "last_collected_at")
          kept[it.key()] = it.value();
      }
      rows.push_back(std::move(kept));
    }
  }
  // Written back even when the key was missing, so an export without it signs like one with an
  // empty list.
  document["collectorMetadata"] = std::move(rows);
  return common::to_canonical(document);
}

std::string export_signature(std::string_view export_bytes) {
  return platform::sha256_hex(canonical_export_text(export_bytes));
}

}  // namespace collector_uploader
