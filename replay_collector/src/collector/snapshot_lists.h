#pragma once
// The long parts of the state snapshot, kept as reply text: they change only
// with the archive index or the rank records, while the page asks for the
// snapshot every second or two.
#include <cstddef>
#include <string>
#include <string_view>

#include "archive/archive_index.h"
#include "collector_metadata/rank_records.h"
#include "common/json.h"

namespace replay_collector {

// Archive entries carried by one state snapshot; "stored" counts them all.
inline constexpr std::size_t SNAPSHOT_FILES = 100;

// Each member is a value in the one-line form of replies.
struct SnapshotLists {
  std::string files;              // the newest SNAPSHOT_FILES entries, newest first
  std::string collector_records;  // RankRecords::collector_records()
  std::string known_accounts;     // RankRecords::known_accounts()
};

SnapshotLists snapshot_lists(const ArchiveIndex& entries,
                             const collector_metadata::RankRecords& records);

// A JSON object in the one-line form of replies (common::to_compact), written
// member by member so that values serialised earlier go in unchanged.
class ReplyObject {
 public:
  void add(std::string_view key, const common::Json& value);
  // `text`: a value already in the one-line form.
  void add_serialised(std::string_view key, std::string_view text);
  std::string finish() &&;

 private:
  std::string text_ = "{";
};

}  // namespace replay_collector
