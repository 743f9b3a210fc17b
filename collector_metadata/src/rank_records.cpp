#include "collector_metadata/rank_records.h"

#include <set>

#include "collector_metadata/history_csv.h"
#include "collector_metadata/value_rules.h"
#include "common/atomic_file.h"
#include "rank_record.h"
#include "rank_status.h"
#include "records_file.h"

namespace collector_metadata {

namespace fs = std::filesystem;

namespace {

bool is_absent_identity(const std::optional<common::Json>& identity) {
  return !identity || identity->is_null() || (identity->is_object() && identity->empty());
}

}  // namespace

RankRecords::RankRecords(fs::path output, common::Clock& clock, AtomicWriter writer)
    : output_(std::move(output)),
      path_(output_ / RECORDS_FILE),
      clock_(&clock),
      writer_(std::move(writer)),
      records_(load_records(path_)) {}

fs::path RankRecords::history_path() const { return output_ / HISTORY_FILE; }

void RankRecords::atomic(const fs::path& path, std::string_view data) const {
  fs::path temp = path;
  temp += ".tmp";
  writer_(path, temp, data);
}

std::size_t RankRecords::add(const std::optional<common::Json>& identity,
                             const std::vector<std::string>& ids, const common::Json& matches) {
  if (is_absent_identity(identity)) return 0;
  // The store's map changes only once the records file holds the new content.
  common::Json records = records_;
  const std::string now = common::utc_timestamp(clock_->utc_now());
  for (const auto& match_id : ids) merge(records, *identity, match_id, matches, now);

  common::create_folder(output_);
  atomic(path_, records_file_text(records));
  records_ = std::move(records);
  atomic(history_path(), history_csv(records_));
  return ids.size();
}

void RankRecords::merge(common::Json& records, const common::Json& identity,
                        const std::string& match_id, const common::Json& matches,
                        const std::string& now) const {
  const common::Json& snapshot = member(matches, match_id);
  const std::string_view status = rank_status(snapshot);
  const std::string key = record_key(identity, match_id);
  const auto existing = records.find(key);
  if (existing != records.end()) {
    // A collection without rank data must not erase a rank seen before.
    if (status == "unavailable" && is_known_status(member(*existing, "rank_status"))) {
      (*existing)["last_collected_at"] = now;
      return;
    }
    const auto& collected_at = member(*existing, "collected_at");
    common::Json kept = collected_at.is_null() ? common::Json(now) : collected_at;
    *existing = build_record(identity, match_id, snapshot, kept, now);
    return;
  }
  records[key] = build_record(identity, match_id, snapshot, now, now);
}

common::Json RankRecords::for_match(std::string_view match_id) const {
  common::Json found = common::Json::array();
  for (const auto& record : records_) {
    const auto& id = member(record, "match_id");
    if (id.is_string() && id.get_ref<const std::string&>() == match_id) found.push_back(record);
  }
  return found;
}

common::Json RankRecords::collector_records() const {
  common::Json shown = common::Json::array();
  for (const common::Json* record : history_order(records_)) {
    if (shown.size() == SNAPSHOT_RECORD_LIMIT) break;
    shown.push_back(*record);
  }
  return shown;
}

common::Json RankRecords::known_accounts() const {
  std::set<std::string> nicknames;
  for (const auto& record : records_) {
    const auto& nickname = member(record, "nickname");
    // A nickname already seen is found without a copy.
    if (nickname.is_string()) nicknames.insert(nickname.get_ref<const std::string&>());
  }
  return common::Json(nicknames);
}

}  // namespace collector_metadata
