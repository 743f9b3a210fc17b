#include "collector/snapshot_lists.h"

#include "common/json_write.h"

namespace replay_collector {

SnapshotLists snapshot_lists(const common::Json& entries,
                             const collector_metadata::RankRecords& records) {
  common::Json files = common::Json::array();
  for (auto it = entries.rbegin(); it != entries.rend() && files.size() < SNAPSHOT_FILES; ++it) {
    files.push_back(it.value());
  }
  return {common::to_compact(files), common::to_compact(records.collector_records()),
          common::to_compact(records.known_accounts())};
}

void ReplyObject::add(std::string_view key, const common::Json& value) {
  add_serialised(key, common::to_compact(value));
}

void ReplyObject::add_serialised(std::string_view key, std::string_view text) {
  if (text_.size() > 1) text_ += ", ";
  text_ += common::quote_json_string(key);
  text_ += ": ";
  text_ += text;
}

std::string ReplyObject::finish() && {
  text_ += '}';
  return std::move(text_);
}

}  // namespace replay_collector
