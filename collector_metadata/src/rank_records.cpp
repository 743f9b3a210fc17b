#include "collector_metadata/rank_records.h"

#include <set>

#include "collector_metadata/history_csv.h"
#include "collector_metadata/value_rules.h"
#include "common/atomic_file.h"
#include "common/json_map_file.h"
#include "common/json_write.h"
#include "rank_record.h"
#include "rank_status.h"
#include "records_file.h"

namespace collector_metadata {

namespace fs = std::filesystem;

namespace {

bool is_absent_identity(const std::optional<common::Json>& identity) {
  return !identity || identity->is_null() || (identity->is_object() && identity->empty());
}

// Whether a JSON string literal holds the text as it is, nothing escaped.
bool is_written_as_is(std::string_view text) {
  for (const char c : text) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

std::string_view text_view(const std::string& data, std::size_t size) {
  return std::string_view(data).substr(0, size);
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
    put(Kept(std::move(key), record));
  };
  load_records(path_, reading);
}

RankRecords::Kept::Kept(std::string key, const common::Json& record)
    : key_(std::move(key)), data_(record_text(record)) {
  text_size_ = static_cast<std::uint32_t>(data_.size());
  data_ += collector_metadata::history_row(record);
  row_size_ = static_cast<std::uint32_t>(data_.size() - text_size_);
  match_id_ = keep_field(record, "match_id");
  nickname_ = keep_field(record, "nickname");
  start_time_ = keep_field(record, "start_time");
  data_.shrink_to_fit();
}

RankRecords::Kept::Field RankRecords::Kept::keep_field(const common::Json& record,
                                                       const char* name) {
  const auto& value = member(record, name);
  if (!value.is_string()) return {};
  const std::string& text = value.get_ref<const std::string&>();
  if (is_written_as_is(text)) {
    // The member's own line in the record's text: one indent deeper than
    // the record, where no line of a nested value starts.
    const std::string line = "\n      " + common::quote_json_string(name) + ": \"";
    const auto at = text_view(data_, text_size_).find(line);
    if (at != std::string_view::npos) {
      return {static_cast<std::uint32_t>(at + line.size()),
              static_cast<std::uint32_t>(text.size())};
    }
  }
  const Field kept{static_cast<std::uint32_t>(data_.size()),
                   static_cast<std::uint32_t>(text.size())};
  data_ += text;
  return kept;
}

std::optional<std::string_view> RankRecords::Kept::field(Field where) const {
  if (where.at == ABSENT) return std::nullopt;
  return std::string_view(data_).substr(where.at, where.size);
}

void RankRecords::put(Kept kept) {
  history_order_.reset();
  if (const auto found = positions_.find(kept.key()); found != positions_.end()) {
    // The lookup views the stored key, which the new record replaces.
    const std::size_t position = found->second;
    positions_.erase(found);
    records_[position] = std::move(kept);
    positions_.emplace(records_[position].key(), position);
    return;
  }
  records_.push_back(std::move(kept));
  positions_.emplace(records_.back().key(), records_.size() - 1);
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
      stored = common::parse_json(records_[found->second].text());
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
  for (auto& [key, record] : made) kept.emplace_back(std::move(key), record);
  made_at.clear();
  for (std::size_t i = 0; i < kept.size(); ++i) made_at.emplace(kept[i].key(), i);

  common::create_folder(output_);
  atomic(path_, [&](const common::PartSink& put) {
    common::MapFileText document(put, RECORDS_LINE_END, RECORDS_VERSION, "records");
    for (const Kept& record : records_) {
      const auto replaced = made_at.find(record.key());
      document.member(record.key(),
                      replaced == made_at.end() ? record.text() : kept[replaced->second].text());
    }
    for (const Kept& record : kept) {
      if (!positions_.count(record.key())) document.member(record.key(), record.text());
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
      keys.push_back({record.start_time().value_or(""), record.nickname().value_or("")});
    }
    history_order_ = collector_metadata::history_order(keys);
  }
  return *history_order_;
}

void RankRecords::write_history() const {
  atomic(history_path(), [this](const common::PartSink& put) {
    put(history_header());
    for (const std::size_t i : history_order()) put(records_[i].history_row());
  });
}

common::Json RankRecords::for_match(std::string_view match_id) const {
  common::Json found = common::Json::array();
  for (const Kept& record : records_) {
    if (record.match_id() == match_id) found.push_back(common::parse_json(record.text()));
  }
  return found;
}

common::Json RankRecords::records() const {
  common::Json records = common::Json::object();
  for (const Kept& record : records_) records[record.key()] = common::parse_json(record.text());
  return records;
}

common::Json RankRecords::collector_records() const {
  common::Json shown = common::Json::array();
  for (const std::size_t i : history_order()) {
    if (shown.size() == SNAPSHOT_RECORD_LIMIT) break;
    shown.push_back(common::parse_json(records_[i].text()));
  }
  return shown;
}

common::Json RankRecords::known_accounts() const {
  std::set<std::string_view> nicknames;
  for (const Kept& record : records_) {
    if (const auto nickname = record.nickname()) nicknames.insert(*nickname);
  }
  common::Json listed = common::Json::array();
  for (const std::string_view nickname : nicknames) listed.push_back(std::string(nickname));
  return listed;
}

}  // namespace collector_metadata
