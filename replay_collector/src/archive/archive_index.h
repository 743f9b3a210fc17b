#pragma once
// The archive index of an archive folder, `collector_index.json`: read at
// construction and at a change of archive folder, rewritten whole at every
// commit. Each entry is kept as the text the index file holds for it, made
// once, so that a commit streams the kept texts to the file instead of
// writing the whole index anew, and a large archive costs about its file's
// size in memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/keyed_list.h"

namespace replay_collector {

inline constexpr std::string_view INDEX_FILE = "collector_index.json";

// The folder made absolute against the working directory, with symbolic links
// resolved as far as the path exists; an empty path names the working
// directory. The folder need not exist. Fails with IoError.
std::filesystem::path absolute_folder(const std::filesystem::path& folder);

class ArchiveIndex {
 public:
  // An empty index.
  ArchiveIndex() = default;

  // The "matches" of the folder's index file, keys in stored order; empty
  // when there is no index file (or a folder of that name). Fails with
  // IoError when the file cannot be read, ValidationError when it is not
  // UTF-8 JSON (a byte-order mark is not skipped) or "matches" is not an
  // object, and a plain runtime_error when the top level is not an object or
  // lacks "matches".
  static ArchiveIndex load(const std::filesystem::path& folder);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(std::string_view match_id) const { return entries_.find(match_id) != nullptr; }
  // A copy of the match's entry, as stored (any JSON value); absent when the
  // index has none.
  std::optional<common::Json> entry(std::string_view match_id) const;
  // The last `count` match IDs, in index order.
  std::vector<std::string> last_ids(std::size_t count) const;
  // The last `count` entries, newest first.
  common::Json newest(std::size_t count) const;
  // Hands each match ID with its entry's text in the index file, in index
  // order.
  template <class Visit>
  void each_text(Visit visit) const {
    for (const Kept& kept : entries_.items()) visit(kept.key(), kept.text());
  }

  // Sets the match's entry: an existing match keeps its place, a new one is
  // appended.
  void set(const std::string& match_id, const common::Json& entry);
  // Writes the index with `entry` set for the match to the folder's index
  // file by atomic write, then sets it here. Fails with IoError; the index
  // and its file are then unchanged.
  void commit(const std::filesystem::path& folder, const std::string& match_id,
              const common::Json& entry);

 private:
  // A match ID and its entry's text in the index file (indented, CR LF), in
  // one block.
  class Kept {
   public:
    Kept(std::string_view match_id, std::string_view text);
    std::string_view key() const { return std::string_view(data_).substr(0, id_size_); }
    std::string_view text() const { return std::string_view(data_).substr(id_size_); }

   private:
    std::string data_;
    std::uint32_t id_size_;
  };

  void put(std::string_view match_id, std::string_view text);

  common::KeyedList<Kept> entries_;
};

}  // namespace replay_collector
