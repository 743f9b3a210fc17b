/*
 * Keeps the matches of an archive folder in memory as ready-made JSON text and writes them to the
 * index file. load fills the list from the file, entry and newest parse the kept text on demand,
 * and commit streams the texts back with one entry changed or added. set changes the memory only,
 * whereas commit changes the file first and the memory after it.
 */
#include "archive/archive_index.h"

#include <stdexcept>

#include "archive/regular_file.h"
#include "common/errors.h"
#include "common/json_map_file.h"
#include "common/json_write.h"
#include "platform/utf8_path.h"

namespace replay_collector {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view DAMAGED_INDEX =
    "기존 보관 목록을 읽지 못했습니다. 원본을 보존한 뒤 관리자에게 문의하세요.";
constexpr int INDEX_VERSION = 2;
// An entry stands at this depth of the index file: top level, "matches".
constexpr int ENTRY_DEPTH = 2;

// The text is indented for its final depth, because commit copies it into the file as it stands.
std::string entry_text(const common::Json& entry) {
  std::string text;
  common::append_file_text(text, entry, common::LineEnd::crlf, ENTRY_DEPTH);
  return text;
}

}  // namespace

fs::path absolute_folder(const fs::path& folder) {
  try {
    fs::path path = folder.empty() ? fs::current_path() : fs::absolute(folder);
    // The part of the path that exists is resolved and the rest only normalised, so a folder still
    // to be created works too. A root such as "/" has no file name either, but it has no relative
    // part and so is left whole below.
    path = fs::weakly_canonical(path);
    // "a/b/" and "a/b" name the same folder; keep the form without the separator.
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
  } catch (const fs::filesystem_error& error) {
    throw common::IoError(error.what());
  }
}

ArchiveIndex ArchiveIndex::load(const fs::path& folder) {
  ArchiveIndex index;
  const fs::path file = folder / platform::path_from_utf8(INDEX_FILE);
  if (!is_existing_regular_file(file)) return index;

  common::MapReading reading;
  // Empties the index, so that entries taken before a restart do not mix with those taken after
  // it.
  reading.restart = [&index] { index = ArchiveIndex(); };
  reading.take_text = [&index](std::string match_id, std::string_view text) {
    index.put(match_id, text);
  };
  switch (common::read_map_file(file, "matches", reading)) {
    case common::MapMember::found:
      return index;
    case common::MapMember::not_an_object:
      throw common::ValidationError(std::string(DAMAGED_INDEX));
    default:
      throw std::runtime_error("archive index has no \"matches\" object at its top level");
  }
}

std::optional<common::Json> ArchiveIndex::entry(std::string_view match_id) const {
  const Kept* found = entries_.find(match_id);
  if (!found) return std::nullopt;
  // Parsed anew at each call, so changing the result does not touch the index.
  return common::parse_json(found->text());
}

std::vector<std::string> ArchiveIndex::last_ids(std::size_t count) const {
  std::vector<std::string> ids;
  // With 10 entries and a count of 3 this starts at 7. The size test keeps the unsigned
  // subtraction from wrapping when count exceeds the size; all IDs are then returned.
  for (std::size_t i = entries_.size() > count ? entries_.size() - count : 0; i < entries_.size();
       ++i) {
    ids.emplace_back(entries_[i].key());
  }
  return ids;
}

common::Json ArchiveIndex::newest(std::size_t count) const {
  common::Json entries = common::Json::array();
  const auto& kept = entries_.items();
  for (auto it = kept.rbegin(); it != kept.rend() && entries.size() < count; ++it) {
    entries.push_back(common::parse_json(it->text()));
  }
  return entries;
}

void ArchiveIndex::set(const std::string& match_id, const common::Json& entry) {
  put(match_id, entry_text(entry));
}

// ID and text stand back to back: "ab" and "{}" give "ab{}" with id_size_ 2, from which key() and
// text() cut their views. Those views are valid only as long as this object's data.
ArchiveIndex::Kept::Kept(std::string_view match_id, std::string_view text)
    : id_size_(static_cast<std::uint32_t>(match_id.size())) {
  // One block of the exact size: kept for long.
  data_.reserve(match_id.size() + text.size());
  data_ += match_id;
  data_ += text;
}

void ArchiveIndex::put(std::string_view match_id, std::string_view text) {
  entries_.put(Kept(match_id, text));
}

void ArchiveIndex::commit(const fs::path& folder, const std::string& match_id,
                          const common::Json& entry) {
  // Made once and used for both the file and the kept entry, so the two hold the same text.
  const std::string text = entry_text(entry);
  const fs::path path = folder / platform::path_from_utf8(INDEX_FILE);
  fs::path temp = path;
  temp += ".tmp";
  common::atomic_write_parts(path, temp, [&](const common::PartSink& sink) {
    common::MapFileText document(sink, common::LineEnd::crlf, INDEX_VERSION, "matches");
    // Empty for a new match, so no index compares equal below and the entry is added at the end.
    // With three entries and position 1, the file gets old 0, the new text, old 2.
    const auto replaced = entries_.position(match_id);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      document.member(entries_[i].key(),
                      replaced == i ? std::string_view(text) : entries_[i].text());
    }
    if (!replaced) document.member(match_id, text);
    document.finish();
  });
  // Must come after the write: if that throws, this line is not reached and the index still
  // matches the old file.
  put(match_id, text);
}

}  // namespace replay_collector
