/*
 * Turns the slow-changing lists of the snapshot into text and joins such text with fresh values
 * into one JSON object.
 */
#include "collector/snapshot_lists.h"

#include "common/json_write.h"

namespace replay_collector {

SnapshotLists snapshot_lists(const ArchiveIndex& entries,
                             const collector_metadata::RankRecords& records) {
  return {common::to_compact(entries.newest(SNAPSHOT_FILES)),
          common::to_compact(records.collector_records()),
          common::to_compact(records.known_accounts())};
}

void ReplyObject::add(std::string_view key, const common::Json& value) {
  add_serialised(key, common::to_compact(value));
}

void ReplyObject::add_serialised(std::string_view key, std::string_view text) {
  // A lone opening brace means no member yet, so adding a and then b gives {"a": 1, "b": 2}.
  if (text_.size() > 1) text_ += ", ";
  text_ += common::quote_json_string(key);
  text_ += ": ";
  text_ += text;
}

// Moves the text out, so the object is spent afterwards.
std::string ReplyObject::finish() && {
  text_ += '}';
  return std::move(text_);
}

}  // namespace replay_collector
