#pragma once
// The rank record store of one archive folder: one record per pair of
// collector identity and match ID, kept in `collector_records.json` (LF line
// ends) with the spreadsheet history `collector_history.csv` rewritten after
// every change. No lock of its own: the collector lock guards every call.
//
// Each record is kept as its text in the records file and its row of the
// history, made once: both files are streamed from the kept texts, and a
// large store costs about its files' size in memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collector_metadata/history_csv.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/json.h"
#include "common/keyed_list.h"

namespace collector_metadata {

inline constexpr std::string_view RECORDS_FILE = "collector_records.json";
inline constexpr std::string_view HISTORY_FILE = "collector_history.csv";
// Records carried by one state snapshot; "metadata_records" counts the rest.
inline constexpr std::size_t SNAPSHOT_RECORD_LIMIT = 200;

// Replaces `target` by way of the sibling `temp` and a rename, writing the
// content part by part (tests inject failing writers).
using AtomicWriter =
    std::function<void(const std::filesystem::path& target, const std::filesystem::path& temp,
                       const common::FileParts& parts)>;

class RankRecords {
 public:
  // Loads the records of `output` (the absolute archive folder, which need not
  // exist). Fails with common::IoError when the records file cannot be read,
  // common::ValidationError when it is not UTF-8 JSON or its "records" is not
  // an object, and a plain std::runtime_error (an unexpected failure) when its
  // top level is not an object or lacks "records".
  explicit RankRecords(std::filesystem::path output, common::Clock& clock = common::system_clock(),
                       AtomicWriter writer = common::atomic_write_parts);
  RankRecords(RankRecords&&) = default;
  RankRecords& operator=(RankRecords&&) = default;

  // Merges one record per match ID of `ids` and rewrites both files; returns
  // ids.size(). An absent identity (nullopt, null or {}) returns 0 and touches
  // nothing. `matches`: match ID -> rank snapshot (JSON object; may be empty).
  // Fails with common::IoError: before the records file is replaced the store
  // is unchanged; when only the history fails the store already holds the
  // new records.
  std::size_t add(const std::optional<common::Json>& identity, const std::vector<std::string>& ids,
                  const common::Json& matches);

  // Copies of the records of one match, in stored order (a JSON array).
  common::Json for_match(std::string_view match_id) const;

  // Writes the parts to `path` through `path` + ".tmp".
  void atomic(const std::filesystem::path& path, const common::FileParts& parts) const;

  const std::filesystem::path& output() const { return output_; }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path history_path() const;
  // Record key -> rank record, in file order (made anew at each call).
  common::Json records() const;

  // State snapshot "collector_records": the first 200 records in history order.
  common::Json collector_records() const;
  // State snapshot "metadata_records".
  std::size_t metadata_records() const { return records_.size(); }
  // State snapshot "known_accounts": distinct nicknames, ascending by code point.
  common::Json known_accounts() const;

 private:
  // One record in one block: its text in the records file, its history row,
  // and the texts that lookups and the history order read (found in the
  // record's text where they stand there unescaped).
  class Kept {
   public:
    // A record this store makes.
    Kept(std::string key, const common::Json& record);
    // A record as the records file holds it, in the file's text.
    Kept(std::string key, std::string_view text);
    std::string_view key() const { return std::string_view(data_).substr(0, key_size_); }
    std::string_view text() const { return std::string_view(data_).substr(key_size_, text_size_); }
    std::string_view history_row() const {
      return std::string_view(data_).substr(key_size_ + text_size_, row_size_);
    }
    // Absent where the record holds no text there.
    std::optional<std::string_view> match_id() const { return field(match_id_); }
    std::optional<std::string_view> nickname() const { return field(nickname_); }
    std::optional<std::string_view> start_time() const { return field(start_time_); }

   private:
    struct Field {
      std::uint32_t at = ABSENT;
      std::uint32_t size = 0;
    };
    static constexpr std::uint32_t ABSENT = 0xFFFFFFFF;
    Kept(std::string key, std::string_view text, const HistoryCells& cells);
    Field keep_field(const common::Json& value, std::string_view name);
    std::optional<std::string_view> field(Field where) const;

    std::string data_;  // the key, the text, the row, then any field copied
    std::uint32_t key_size_ = 0;
    std::uint32_t text_size_ = 0;
    std::uint32_t row_size_ = 0;
    Field match_id_;
    Field nickname_;
    Field start_time_;
  };
  // The positions of records_ in history order: sorted at first use, then
  // kept in order as records are put.
  const std::vector<std::size_t>& history_order() const;
  HistoryKeys history_keys(std::size_t position) const;
  // Puts a record in place of the one under its key, or after the others;
  // keeps the nicknames counted and the history order, if made, in order.
  void put(Kept record);
  void count_nickname(const Kept& record, bool added);
  void write_history() const;

  std::filesystem::path output_;
  std::filesystem::path path_;
  common::Clock* clock_;
  AtomicWriter writer_;
  common::KeyedList<Kept> records_;
  mutable std::optional<std::vector<std::size_t>> history_order_;
  // Each nickname the records hold as text, with how many hold it; in code
  // point order (UTF-8 byte order).
  std::map<std::string, std::size_t, std::less<>> nicknames_;
};

}  // namespace collector_metadata
