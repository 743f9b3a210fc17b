#include "collector_metadata/rank_records.h"

#include <set>

#include "collector_metadata/history_csv.h"
#include "collector_metadata/value_rules.h"
#include "common/atomic_file.h"
#include "common/json_map_file.h"
#include "rank_record.h"
#include "rank_status.h"
#include "records_file.h"

namespace collector_metadata {

namespace fs = std::filesystem;

namespace {

bool is_absent_identity(const std::optional<common::Json>& identity) {
  return !identity || identity->is_null() || (identity->is_object() && identity->empty());
}

std::optional<std::string> text_member(const common::Json& record, const char* key) {
  const auto& value = member(record, key);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// The record that a collection leaves under its key: `existing` is the one
// stored there before, if any.
common::Json merged_record(const common::Json* existing, const common::Json& identity,
                           const std::string& match_id, const common::Json& snapshot,
                           const std::string& now) {
  const std::string_view status = rank_status(snapshot);
  if (!existing) return build_record(identity, match_id, snapshot, now, now);
  // A collection without rank data must not erase a rank seen before.
  if (status == "unavailable" && is_known_status(member(*existing, "rank_status"))) {
    common::Json kept = *existing;
    kept["last_collected_at"] = now;
    return kept;
  }
  const auto& collected_at = member(*existing, "collected_at");
  return build_record(identity, match_id, snapshot,
                      collected_at.is_null() ? common::Json(now) : collected_at, now);
}

}  // namespace

RankRecords::RankRecords(fs::path output, common::Clock& clock, AtomicWriter writer)
    : output_(std::move(output)),
      path_(output_ / RECORDS_FILE),
      clock_(&clock),
      writer_(std::move(writer)) {
  common::MapReading reading;
  reading.restart = [this] {
    records_.clear();
    positions_.clear();
  };
  reading.take = [this](std::string key, common::Json record) {
    put(keep(std::move(key), record));
  };
  load_records(path_, reading);
}

RankRecords::Kept RankRecords::keep(std::string key, const common::Json& record) {
  std::string row = history_row(record);
  row.shrink_to_fit();
  return {std::move(key),
          record_text(record),
          std::move(row),
          text_member(record, "match_id"),
          text_member(record, "nickname"),
          text_member(record, "start_time")};
}

void RankRecords::put(Kept kept) {
  history_order_.reset();
  if (const auto found = positions_.find(kept.key); found != positions_.end()) {
    // The lookup views the stored key, which the new record replaces.
    const std::size_t position = found->second;
    positions_.erase(found);
    records_[position] = std::move(kept);
    positions_.emplace(records_[position].key, position);
    return;
  }
  records_.push_back(std::move(kept));
  positions_.emplace(records_.back().key, records_.size() - 1);
}

fs::path RankRecords::history_path() const { return output_ / HISTORY_FILE; }

void RankRecords::atomic(const fs::path& path, const common::FileParts& parts) const {
  fs::path temp = path;
  temp += ".tmp";
  writer_(path, temp, parts);
}

std::size_t RankRecords::add(const std::optional<common::Json>& identity,
                             const std::vector<std::string>& ids, const common::Json& matches) {
  if (is_absent_identity(identity)) return 0;
  // The records this call makes, by key in the order first met; the store
  // changes only once the records file holds them.
  std::vector<std::pair<std::string, common::Json>> made;
  std::unordered_map<std::string, std::size_t> made_at;
  const std::string now = common::utc_timestamp(clock_->utc_now());
  for (const auto& match_id : ids) {
    std::string key = record_key(*identity, match_id);
    const auto again = made_at.find(key);
    std::optional<common::Json> stored;
    const common::Json* existing = nullptr;
    if (again != made_at.end()) {
      existing = &made[again->second].second;
    } else if (const auto found = positions_.find(key); found != positions_.end()) {
      stored = common::parse_json(records_[found->second].text);
      existing = &*stored;
    }
    common::Json record =
        merged_record(existing, *identity, match_id, member(matches, match_id), now);
    if (again != made_at.end()) {
      made[again->second].second = std::move(record);
    } else {
      made_at.emplace(key, made.size());
      made.emplace_back(std::move(key), std::move(record));
    }
  }
  std::vector<Kept> kept;
  kept.reserve(made.size());
  for (auto& [key, record] : made) kept.push_back(keep(std::move(key), record));
  made_at.clear();
  for (std::size_t i = 0; i < kept.size(); ++i) made_at.emplace(kept[i].key, i);

  common::create_folder(output_);
  atomic(path_, [&](const common::PartSink& put) {
    common::MapFileText document(put, RECORDS_LINE_END, RECORDS_VERSION, "records");
    for (const Kept& record : records_) {
      const auto replaced = made_at.find(record.key);
      document.member(record.key,
                      replaced == made_at.end() ? record.text : kept[replaced->second].text);
    }
    for (const Kept& record : kept) {
      if (!positions_.count(record.key)) document.member(record.key, record.text);
    }
    document.finish();
  });
  for (Kept& record : kept) put(std::move(record));
  write_history();
  return ids.size();
}

const std::vector<std::size_t>& RankRecords::history_order() const {
  if (!history_order_) {
    std::vector<HistoryKeys> keys;
    keys.reserve(records_.size());
    for (const Kept& record : records_) {
      keys.push_back({record.start_time ? std::string_view(*record.start_time) : "",
                      record.nickname ? std::string_view(*record.nickname) : ""});
    }
    history_order_ = collector_metadata::history_order(keys);
  }
  return *history_order_;
}

void RankRecords::write_history() const {
  atomic(history_path(), [this](const common::PartSink& put) {
    put(history_header());
    for (const std::size_t i : history_order()) put(records_[i].history_row);
  });
}

common::Json RankRecords::for_match(std::string_view match_id) const {
  common::Json found = common::Json::array();
  for (const Kept& record : records_) {
    if (record.match_id == match_id) found.push_back(common::parse_json(record.text));
  }
  return found;
}

common::Json RankRecords::records() const {
  common::Json records = common::Json::object();
  for (const Kept& record : records_) records[record.key] = common::parse_json(record.text);
  return records;
}

common::Json RankRecords::collector_records() const {
  common::Json shown = common::Json::array();
  for (const std::size_t i : history_order()) {
    if (shown.size() == SNAPSHOT_RECORD_LIMIT) break;
    shown.push_back(common::parse_json(records_[i].text));
  }
  return shown;
}

common::Json RankRecords::known_accounts() const {
  std::set<std::string_view> nicknames;
  for (const Kept& record : records_) {
    if (record.nickname) nicknames.insert(*record.nickname);
  }
  common::Json listed = common::Json::array();
  for (const std::string_view nickname : nicknames) listed.push_back(std::string(nickname));
  return listed;
}

}  // namespace collector_metadata
