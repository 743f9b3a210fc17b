// File names, the atomic JSON writer, map names and the two exports.
#include "archive/archive_files.h"

#include <gtest/gtest.h>

#include "archive/archive_entry.h"
#include "archive/archive_exports.h"
#include "common/errors.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

using common::Json;

// The stem is "replay_" and 20 hex digits, so characters of a match ID never reach the file name.
// These values are fixed on purpose: a different digest or length would no longer find files
// already saved under the old names.
TEST(ArchiveFiles, NamesComeFromTheDigestOfTheMatchId) {
  EXPECT_EQ(replay_stem("match.abc"), "replay_4f2d08a2086d600913e2");
  EXPECT_EQ(replay_file_name("match.abc"), "replay_4f2d08a2086d600913e2.json");
  EXPECT_EQ(file_stem("replay_4f2d08a2086d600913e2.json"), "replay_4f2d08a2086d600913e2");
  // Just the last extension is cut, so a dot inside the name survives.
  EXPECT_EQ(file_stem("a.b.json"), "a.b");
}

TEST(ArchiveFiles, AtomicJsonWritesIndentedCrLfTextAndReplacesTheTarget) {
  test_support::ScratchDir dir;
  const auto path = dir / "out.json";
  // Older content of another length shows that the file is replaced, not appended to or partly
  // overwritten.
  test_support::write_bytes(path, "old");
  atomic_json(path, common::parse_json(R"({"version": 2, "matches": {}, "list": [1, "가"]})"));
  // The exact bytes matter: CRLF line ends, two spaces per level, an empty object kept on one
  // line, Korean text written unescaped and no line end after the last brace.
  EXPECT_EQ(test_support::read_bytes(path),
            "{\r\n  \"version\": 2,\r\n  \"matches\": {},\r\n  \"list\": [\r\n    1,\r\n"
            "    \"가\"\r\n  ]\r\n}");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.json.tmp"));
}

// The failure has to come before the target is touched, so the old content must still be there
// afterwards.
TEST(ArchiveFiles, AtomicJsonFailsAsAnIoErrorAndLeavesTheTargetAlone) {
  test_support::ScratchDir dir;
  std::filesystem::create_directory(dir / "out.json.tmp");  // blocks the temporary file
  test_support::write_bytes(dir / "out.json", "old");
  EXPECT_THROW(atomic_json(dir / "out.json", Json::object()), common::IoError);
  EXPECT_EQ(test_support::read_bytes(dir / "out.json"), "old");
}

TEST(ArchiveEntry, MapNamesAndUnknownIds) {
  // Both sides are JSON values because an ID need not be a string. The lookup is exact and
  // case-sensitive, and whatever it does not know, the array included, comes back as it was given.
  const std::pair<Json, Json> cases[] = {
      {"Baltic_Main", "에란겔"},
      {"Desert_Main", "미라마"},
      {"Neon_Main", "론도"},
      {"Savage_Main", "사녹"},
      {"Tiger_Main", "태이고"},
      {"unknown", "unknown"},
      {"Erangel_Main", "Erangel_Main"},
      {"baltic_main", "baltic_main"},
      {Json::array({1}), Json::array({1})},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(map_name(id), name) << id.dump();
}

TEST(ArchiveEntry, CollectorMembersAreAppendedOrReplacedInPlace) {
  const Json validation = {{"map_id", "Desert_Main"}, {"players", 3}};
  const Json entry = new_entry("match.abc", "replay_x.json", validation, "T", "d");
  // Comparing the dumped text checks member order as well as values: the validation's members sit
  // between "file" and "map_name".
  EXPECT_EQ(entry.dump(),
            R"({"match_id":"match.abc","file":"replay_x.json","map_id":"Desert_Main","players":3,)"
            R"("map_name":"미라마","saved_at":"T","sha256":"d"})");
  const Json first = with_collectors(entry, Json::array({{{"nickname", "a"}}}));
  // Seven members from new_entry plus "collectors", "metadata_file" and "upload_file" make ten.
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(first["metadata_file"], "replay_x.metadata.json");
  EXPECT_EQ(first["upload_file"], "replay_x.upload.json");
  Json again = with_collectors(first, Json::array({{{"nickname", "b"}}}));
  std::vector<std::string> keys;
  for (const auto& item : again.items()) keys.push_back(item.key());
  // Index 7 is the place right after the seven original members. Removing "collectors" and adding
  // it again would move it to index 9, behind the two file names.
  EXPECT_EQ(keys[7], "collectors");
  EXPECT_EQ(again["collectors"][0]["nickname"], "b");
}

TEST(ArchiveExports, MetadataExportKeepsTheRecordsWhole) {
  // The profile_hash must stay in this export; the upload export below drops it.
  const Json records = Json::array({{{"nickname", "a"}, {"profile_hash", "h"}}});
  EXPECT_EQ(
      metadata_export("match.x", records).dump(),
      R"({"collectorSchema":1,"matchId":"match.x","collectors":[{"nickname":"a","profile_hash":"h"}]})");
}

TEST(ArchiveExports, UploadExportKeepsTheResponseAndReplacesItsOwnMembersInPlace) {
  // The body starts with a UTF-8 byte order mark, already holds a "collectorMetadata" of the wrong
  // type in second place, and carries an integer too large for 64 bits.
  const std::string body =
      "\xEF\xBB\xBF"
      R"({"z": 1, "collectorMetadata": "old", "replayData": "AAAA", "big": 123456789012345678901234567890})";
  const Json records =
      Json::array({{{"nickname", "a"}, {"profile_hash", "h"}, {"match_id", "match.x"}}});
  const Json document = upload_export(body, records);
  // Read as a double, the number would lose its last digits, so the digits themselves are
  // compared.
  EXPECT_EQ(common::big_integer_text(document["big"]), "123456789012345678901234567890");
  std::vector<std::string> keys;
  for (const auto& item : document.items()) keys.push_back(item.key());
  // "collectorMetadata" keeps its second place although its value is replaced, while
  // "collectorSchema", absent from the body, is added at the end.
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "collectorMetadata", "replayData", "big",
                                            "collectorSchema"}));
  // Only profile_hash is taken out of the record; nickname and match_id stay.
  EXPECT_EQ(document["collectorMetadata"].dump(), R"([{"nickname":"a","match_id":"match.x"}])");
  EXPECT_EQ(document["collectorSchema"], 1);
}

}  // namespace
}  // namespace replay_collector
