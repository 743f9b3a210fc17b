/*
 * Holds the rank records in memory and mirrors them to two files, the JSON records file and the
 * history file. The constructor loads the records file; add() builds new records, writes the
 * records file, then updates memory and rewrites the history. A record is held as its JSON text
 * with a ready history row, and is parsed again only where its tree is needed. Records enter
 * memory through put(), which keeps the nickname counts and the cached history order in step with
 * them.
 */
#include "collector_metadata/rank_records.h"

#include <algorithm>
#include <unordered_map>

#include "collector_metadata/history_csv.h"
#include "collector_metadata/value_rules.h"
#include "common/atomic_file.h"
#include "common/json_map_file.h"
#include "common/json_write.h"
#include "rank_record.h"
#include "rank_status.h"
#include "record_text_cells.h"
#include "records_file.h"

namespace collector_metadata {

namespace fs = std::filesystem;

namespace {

// An unset optional, JSON null and {} all count as no collector; add() then returns 0 and writes
// neither file.
bool is_absent_identity(const std::optional<common::Json>& identity) {
  return !identity || identity->is_null() || (identity->is_object() && identity->empty());
}

// Whether a JSON string literal holds the text as it is, nothing escaped.
bool is_written_as_is(std::string_view text) {
  for (const char c : text) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // count as control characters.
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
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
    // The whole stored record stays, nickname and match details included; only the time of the
    // last collection moves on.
    common::Json kept = *existing;
    kept["last_collected_at"] = now;
    return kept;
  }
  // Reached when the new status is not "unavailable" or the stored one is not a known rank. The
  // record is rebuilt, but the time of its first collection is carried over.
  const auto& collected_at = member(*existing, "collected_at");
  return build_record(identity, match_id, snapshot,
                      collected_at.is_null() ? common::Json(now) : collected_at, now);
}

}  // namespace

// Only the clock's address is kept, so the clock must outlive the store. path_ is built from
// output_, which the class must therefore declare first.
RankRecords::RankRecords(fs::path output, common::Clock& clock, AtomicWriter writer)
    : output_(std::move(output)),
      path_(output_ / RECORDS_FILE),
      clock_(&clock),
      writer_(std::move(writer)) {
  common::MapReading reading;
  // Clears both together because put() fills both; counts left behind would name accounts that
  // have no record. The history order is still unset during loading, so put() skips its sorted
  // insert and the first history_order() call sorts once.
  reading.restart = [this] {
    records_.clear();
    nicknames_.clear();
  };
  reading.take_text = [this](std::string key, std::string_view text) {
    put(Kept(std::move(key), text));
  };
  reading.line_end = RECORDS_LINE_END;
  load_records(path_, reading);
}

// The text is a temporary that lives until the delegated constructor returns, which is long enough
// because that constructor copies it into data_.
RankRecords::Kept::Kept(std::string key, const common::Json& record)
    : Kept(std::move(key), std::string_view(record_text(record)), history_cells(record)) {}

RankRecords::Kept::Kept(std::string key, std::string_view text)
    : Kept(std::move(key), text, [text] {
        // Read from the text where it can be; a cell holding an array or an
        // object takes the tree.
        auto cells = history_cells_of_text(text);
        return cells ? std::move(*cells) : history_cells(common::parse_json(text));
      }()) {}

// Packs key, text and history row into one string, in that order. Fields are offsets into it
// rather than pointers, so they stay right when data_ reallocates or the record is moved.
RankRecords::Kept::Kept(std::string key, std::string_view text, const HistoryCells& cells)
    : key_size_(static_cast<std::uint32_t>(key.size())),
      text_size_(static_cast<std::uint32_t>(text.size())) {
  const std::string row = collector_metadata::history_row(cells);
  row_size_ = static_cast<std::uint32_t>(row.size());
  data_.reserve(key.size() + text.size() + row.size());
  data_ += key;
  data_ += text;
  data_ += row;
  // Must follow the three appends: keep_field() searches the text already in data_ and may add a
  // copy behind the row.
  match_id_ = keep_field(cells[history_column("match_id")], "match_id");
  nickname_ = keep_field(cells[history_column("nickname")], "nickname");
  start_time_ = keep_field(cells[history_column("start_time")], "start_time");
  data_.shrink_to_fit();
}

RankRecords::Kept::Field RankRecords::Kept::keep_field(const common::Json& value,
                                                       std::string_view name) {
  if (!value.is_string()) return {};
  const std::string& wanted = value.get_ref<const std::string&>();
  if (is_written_as_is(wanted)) {
    // The member's own line in the record's text: one indent deeper than
    // the record, where no line of a nested value starts.
    const std::string line = "\n      " + common::quote_json_string(name) + ": \"";
    // A JSON string holds no raw line feed, so the match cannot start inside a value. For
    // "nickname" the searched line is 20 bytes long; with a 64-byte key and a match at offset 1 of
    // the text, the value starts at 64 + 1 + 20 = 85.
    const auto at = text().find(line);
    if (at != std::string_view::npos) {
      return {static_cast<std::uint32_t>(key_size_ + at + line.size()),
              static_cast<std::uint32_t>(wanted.size())};
    }
  }
  // Text laid out differently, or a value that needs escapes, gets its own copy at the end. The
  // offset is taken before the append, so it points at the copy's first byte.
  const Field kept{static_cast<std::uint32_t>(data_.size()),
                   static_cast<std::uint32_t>(wanted.size())};
  data_ += wanted;
  return kept;
}

// The view points into data_, so it must not be used after the record is moved, replaced or
// destroyed.
std::optional<std::string_view> RankRecords::Kept::field(Field where) const {
  if (where.at == ABSENT) return std::nullopt;
  return std::string_view(data_).substr(where.at, where.size);
}

fs::path RankRecords::history_path() const { return output_ / HISTORY_FILE; }

void RankRecords::atomic(const fs::path& path, const common::FileParts& parts) const {
  fs::path temp = path;
  temp += ".tmp";
  writer_(path, temp, parts);
}

// Returns the number of IDs given, not of records made: the same ID twice makes one record and
// returns 2.
std::size_t RankRecords::add(const std::optional<common::Json>& identity,
                             const std::vector<std::string>& ids, const common::Json& matches) {
  if (is_absent_identity(identity)) return 0;
  // The records this call makes, by key in the order first met; the store
  // changes only once the records file holds them.
  std::vector<std::pair<std::string, common::Json>> made;
  // Maps to positions rather than pointers, since made can reallocate while it grows.
  std::unordered_map<std::string, std::size_t> made_at;
  // Read once, so all records of one call carry the same time.
  const std::string now = common::utc_timestamp(clock_->utc_now());
  for (const auto& match_id : ids) {
    std::string key = record_key(*identity, match_id);
    const auto again = made_at.find(key);
    std::optional<common::Json> stored;
    const common::Json* existing = nullptr;
    if (again != made_at.end()) {
      // An ID met again in this call merges with the record just made, not with the older one in
      // the store.
      existing = &made[again->second].second;
    } else if (const Kept* found = records_.find(key)) {
      stored = common::parse_json(found->text());
      existing = &*stored;
    }
    // merged_record() must finish before made changes, because existing may point into it.
    common::Json record =
        merged_record(existing, *identity, match_id, member(matches, match_id), now);
    if (again != made_at.end()) {
      made[again->second].second = std::move(record);
    } else {
      // The key is copied here before the next line moves it away; made.size() is the position the
      // record is about to take.
      made_at.emplace(key, made.size());
      made.emplace_back(std::move(key), std::move(record));
    }
  }
  std::vector<Kept> kept;
  kept.reserve(made.size());
  for (auto& [key, record] : made) kept.emplace_back(std::move(key), record);
  // Its keys are views into the records of kept, so kept must be complete before this is filled
  // and must not give up its records until the file is written.
  std::unordered_map<std::string_view, std::size_t> kept_at;
  for (std::size_t i = 0; i < kept.size(); ++i) kept_at.emplace(kept[i].key(), i);

  common::create_folder(output_);
  atomic(path_, [&](const common::PartSink& put) {
    common::MapFileText document(put, RECORDS_LINE_END, RECORDS_VERSION, "records");
    // Replaced records keep their place and new ones follow at the end, the same order that put()
    // produces in memory.
    for (const Kept& record : records_.items()) {
      const auto replaced = kept_at.find(record.key());
      document.member(record.key(),
                      replaced == kept_at.end() ? record.text() : kept[replaced->second].text());
    }
    for (const Kept& record : kept) {
      if (!records_.find(record.key())) document.member(record.key(), record.text());
    }
    document.finish();
  });
  for (Kept& record : kept) put(std::move(record));
  // If this fails, the records file and memory already hold the new records; the next add() for a
  // collector writes the whole history again.
  write_history();
  return ids.size();
}

// A record without a text start time or nickname sorts by the empty string instead.
HistoryKeys RankRecords::history_keys(std::size_t position) const {
  const Kept& record = records_[position];
  return {record.start_time().value_or(""), record.nickname().value_or("")};
}

// Sorted on first use and then kept up to date by put(). The list holds positions in records_, so
// it relies on a replaced record keeping its position.
const std::vector<std::size_t>& RankRecords::history_order() const {
  if (!history_order_) {
    std::vector<HistoryKeys> keys;
    keys.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) keys.push_back(history_keys(i));
    history_order_ = collector_metadata::history_order(keys);
  }
  return *history_order_;
}

void RankRecords::count_nickname(const Kept& record, bool added) {
  const auto nickname = record.nickname();
  if (!nickname) return;
  const auto counted = nicknames_.find(*nickname);
  if (!added) {
    // Relies on the nickname having been counted when its record was put. A count that reaches
    // zero is erased, so known_accounts() lists only names that still have a record.
    if (--counted->second == 0) nicknames_.erase(counted);
  } else if (counted != nicknames_.end()) {
    ++counted->second;
  } else {
    nicknames_.emplace(std::string(*nickname), 1);
  }
}

void RankRecords::put(Kept record) {
  const std::optional<std::size_t> stored = records_.position(record.key());
  // The old nickname must be counted out before records_.put() replaces the record that holds it.
  if (stored) count_nickname(records_[*stored], false);
  count_nickname(record, true);
  records_.put(std::move(record));
  if (!history_order_) return;
  std::vector<std::size_t>& order = *history_order_;
  const std::size_t position = stored ? *stored : records_.size() - 1;
  // The position leaves the list before the search: its keys may have changed, and lower_bound
  // needs the remaining entries in sorted order.
  if (stored) order.erase(std::find(order.begin(), order.end(), position));
  // A sorted insert in place of a new sort: after the records it does not
  // come before, equal keys in stored order.
  const HistoryKeys keys = history_keys(position);
  const auto place =
      std::lower_bound(order.begin(), order.end(), position, [&](std::size_t a, std::size_t b) {
        // With equal keys the position decides: when the record at 5 is replaced and its equals
        // stand at 2 and 7, it goes back between them.
        const HistoryKeys other = history_keys(a);
        if (history_before(other, keys)) return true;
        return !history_before(keys, other) && a < b;
      });
  order.insert(place, position);
}

void RankRecords::write_history() const {
  atomic(history_path(), [this](const common::PartSink& put) {
    put(history_header());
    for (const std::size_t i : history_order()) put(records_[i].history_row());
  });
}

common::Json RankRecords::for_match(std::string_view match_id) const {
  common::Json found = common::Json::array();
  // Several collectors can hold a record of the same match, so the scan does not stop at the first
  // hit. A record without a text match ID equals no ID.
  for (const Kept& record : records_.items()) {
    if (record.match_id() == match_id) found.push_back(common::parse_json(record.text()));
  }
  return found;
}

common::Json RankRecords::records() const {
  common::Json records = common::Json::object();
  for (const Kept& record : records_.items()) {
    records[std::string(record.key())] = common::parse_json(record.text());
  }
  return records;
}

common::Json RankRecords::collector_records() const {
  common::Json shown = common::Json::array();
  for (const std::size_t i : history_order()) {
    // Checked before parsing, so at most the first SNAPSHOT_RECORD_LIMIT records in history order
    // are turned into trees.
    if (shown.size() == SNAPSHOT_RECORD_LIMIT) break;
    shown.push_back(common::parse_json(records_[i].text()));
  }
  return shown;
}

common::Json RankRecords::known_accounts() const {
  common::Json listed = common::Json::array();
  for (const auto& [nickname, records] : nicknames_) listed.push_back(nickname);
  return listed;
}

}  // namespace collector_metadata
