#pragma once
// An archive folder written directly for tests of the folder change, the
// tickets and the export: index, raw replay files and upload exports.
#include <filesystem>
#include <string>

#include "collector/collector.h"
#include "common/base64.h"
#include "common/json.h"
#include "common/json_write.h"
#include "gzip_maker.h"
#include "platform/crypto.h"
#include "refusal.h"
#include "scratch_dir.h"

namespace replay_collector::test {

// Refusals of a match's archived files, shared by the map and the upload.
inline const std::string NOT_ARCHIVED = "보관된 경기를 선택하세요.";
inline const std::string CHECK_PATH = "보관 경로를 확인하세요.";
inline const std::string RAW_CHANGED = "원본 파일을 확인하지 못했습니다.";

inline CollectorOptions collector_options(const std::filesystem::path& home,
                                          const std::filesystem::path& output) {
  CollectorOptions options;
  options.home = home;
  options.output = output;
  return options;
}

// A replay response that passes validate_response, with `players` players.
inline std::string replay_response(int players = 2) {
  std::string list;
  for (int i = 0; i < players; ++i) {
    list +=
        std::string(i ? ", " : "") +
        R"({"i": {"n": "p", "t": 1}, "p": {"t": [1.0], "x": [10], "y": [20]}, "v": {"t": [], "e": []}})";
  }
  const std::string document =
      R"({"o": {"v": "v2", "s": 100}, "m": {}, "t": {"m": "Desert_Main", "w": 816000, "h": 816000}, "p": [)" +
      list + "]}";
  return R"({"replayData": ")" + common::base64_encode(test_support::gzip_member(document)) +
         R"("})";
}

// Archive entries in index order, written as collector_index.json.
class TestArchive {
 public:
  explicit TestArchive(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Writes the raw file "<id>.json" and returns its seven-member entry.
  common::Json add_raw(const std::string& match_id, const std::string& body) {
    const std::string file = match_id + ".json";
    test_support::write_bytes(folder_ / file, body);
    common::Json entry = {{"match_id", match_id},
                          {"file", file},
                          {"map_id", "Desert_Main"},
                          {"players", 2},
                          {"map_name", "미라마"},
                          {"saved_at", "2024-03-05T07:08:09+00:00"},
                          {"sha256", platform::sha256_hex(body)}};
    matches_[match_id] = entry;
    return entry;
  }

  common::Json& entry(const std::string& match_id) { return matches_.at(match_id); }
  void remove(const std::string& match_id) { matches_.erase(match_id); }

  void write() const {
    test_support::write_bytes(folder_ / "collector_index.json",
                              common::to_file_text({{"version", 2}, {"matches", matches_}}));
  }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  common::Json matches_ = common::Json::object();
};

}  // namespace replay_collector::test
