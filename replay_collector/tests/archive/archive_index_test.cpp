/*
 * Checks the archive index against real files in scratch folders, and its in-memory views without
 * a file. For commits, the reference is a whole JSON tree turned into text by file_text, so member
 * order, numbers, escapes and line ends are compared byte for byte. Each commit case takes the
 * same path: put an index file in place or none, load it, commit one entry, compare the file and
 * the held entries, then load and commit the same entry again. The other tests cover a commit
 * whose temporary file cannot be written and the kinds of error that load gives for damaged files.
 */
#include "archive/archive_index.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/json_write.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using common::Json;
using common::parse_json;

// Used only after parsing, so the line break inside the literal does not reach the expected bytes.
const char* const PLAIN =
    R"({"match_id": "match.p", "file": "replay_p.json", "map_id": "Baltic_Main",
  "players": 64, "map_name": "에란겔", "saved_at": "2024-05-01T03:04:05+00:00", "sha256": "ab"})";

// An entry with collectors: a non-ASCII nickname, numbers at the edges of
// exact integers and doubles, nulls.
const char* const WITH_COLLECTORS = R"({"match_id": "match.c", "file": "replay_c.json",
  "map_id": "Desert_Main", "players": 100, "map_name": "미라마", "saved_at": "2024", "sha256": "cd",
  "collectors": [{"nickname": "수집자 😀", "profile_hash": null, "rp_before": 9007199254740993,
                  "rp_after": -9223372036854775808, "rp_change": 18446744073709551616,
                  "big": -9223372036854775809, "d": 0.1, "e": 1e-7, "z": -0.0, "w": 2.0,
                  "rank_after": {"tier": "Gold", "subTier": "1"}}],
  "metadata_file": "replay_c.metadata.json", "upload_file": "replay_c.upload.json"})";

// Index files as today's writer wrote them, and as hand-edited ones may be.
std::string file_text(const Json& matches) {
  // The version is 2 whatever the file before it said, which is why a version 1 file is expected
  // to come back as version 2.
  return common::to_file_text({{"version", 2}, {"matches", matches}});
}

// One instance per case, so no index file is carried over from one case to the next.
struct Archive {
  test_support::ScratchDir dir;
  fs::path index_file() const { return dir / "collector_index.json"; }
  std::string index_bytes() const { return test_support::read_bytes(index_file()); }
};

TEST(ArchiveIndex, CommitsWriteWhatTheWholeTreeWriterWrites) {
  const Json plain = parse_json(PLAIN);
  const Json with_collectors = parse_json(WITH_COLLECTORS);
  struct Case {
    const char* name;
    std::optional<std::string> before;  // the index file, absent: none
    std::string match_id;
    Json entry;
  };
  // match.p stands before match.c, against alphabetical order, so a writer that sorted the keys
  // would show up in the bytes.
  const Json two = {{"match.p", plain}, {"match.c", with_collectors}};
  const Case cases[] = {
      {"no index yet", std::nullopt, "match.p", plain},
      {"an empty index", file_text(Json::object()), "match.c", with_collectors},
      {"one entry, a new one appended", file_text({{"match.p", plain}}), "match.c",
       with_collectors},
      {"an entry replaced in its place", file_text(two), "match.p", with_collectors},
      {"an entry without collectors replacing one with", file_text(two), "match.c", plain},
      {"a compact file with LF line ends and other members",
       common::to_compact({{"matches", two}, {"version", 1}, {"note", "손으로 고침"}}), "match.n",
       plain},
      {"an entry that is not an object", file_text({{"match.x", 5}, {"match.p", plain}}), "match.y",
       Json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Archive archive;
    Json expected = Json::object();
    if (c.before) {
      test_support::write_bytes(archive.index_file(), *c.before);
      // Only the matches are carried over. For the compact case this means that "note" is gone and
      // "version" 1 has become 2 after the commit.
      expected = parse_json(*c.before)["matches"];
    }
    ArchiveIndex index = ArchiveIndex::load(archive.dir.path());
    ASSERT_EQ(index.size(), expected.size());
    // Assigning to a present key keeps its position and a new key goes to the end; the commit has
    // to match both.
    expected[c.match_id] = c.entry;
    index.commit(archive.dir.path(), c.match_id, c.entry);
    EXPECT_EQ(archive.index_bytes(), file_text(expected));
    EXPECT_FALSE(fs::exists(archive.dir / "collector_index.json.tmp"));
    // Rebuilds a tree from the text of the single entries, so entries the commit did not touch are
    // checked as well, such as the plain 5 under match.x.
    Json held = Json::object();
    index.each_text([&held](std::string_view match_id, std::string_view text) {
      held[std::string(match_id)] = parse_json(text);
    });
    EXPECT_EQ(held, expected);
    EXPECT_EQ(index.entry(c.match_id), c.entry);
    // What is read back is written again unchanged.
    ArchiveIndex again = ArchiveIndex::load(archive.dir.path());
    again.commit(archive.dir.path(), c.match_id, c.entry);
    EXPECT_EQ(archive.index_bytes(), file_text(expected));
  }
}

TEST(ArchiveIndex, ViewsOfTheNewestAndTheLast) {
  ArchiveIndex index;
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.newest(3), Json::array());
  for (int n = 1; n <= 4; ++n) index.set("match." + std::to_string(n), {{"n", n}});
  // Setting a present ID replaces the entry where it stands. The order stays 1, 2, 3, 4, so
  // newest(3) gives 4, 3 and then 22.
  index.set("match.2", {{"n", 22}});
  EXPECT_EQ(index.size(), 4u);
  EXPECT_TRUE(index.contains("match.3"));
  EXPECT_FALSE(index.contains("match.5"));
  EXPECT_EQ(index.entry("match.5"), std::nullopt);
  EXPECT_EQ(index.newest(3), parse_json(R"([{"n": 4}, {"n": 3}, {"n": 22}])"));
  // Unlike newest, last_ids runs from older to newer: of four IDs the last two come as match.3,
  // match.4.
  EXPECT_EQ(index.last_ids(2), (std::vector<std::string>{"match.3", "match.4"}));
  // Asking for more than there is gives the four IDs present and no error.
  EXPECT_EQ(index.last_ids(9).size(), 4u);
}

TEST(ArchiveIndex, AFailedWriteChangesNothing) {
  Archive archive;
  test_support::write_bytes(archive.index_file(), file_text({{"match.p", parse_json(PLAIN)}}));
  ArchiveIndex index = ArchiveIndex::load(archive.dir.path());
  const std::string before = archive.index_bytes();
  // A folder where the temporary file would go.
  fs::create_directory(archive.dir / "collector_index.json.tmp");
  // With a file inside, the folder cannot be removed like an empty one, so the temporary file has
  // no way in.
  test_support::write_bytes(archive.dir / "collector_index.json.tmp" / "x", "in the way");
  EXPECT_THROW(index.commit(archive.dir.path(), "match.n", Json::object()), common::IoError);
  EXPECT_EQ(archive.index_bytes(), before);
  // The entry must not stay in memory either, or the index would list a match that its file does
  // not.
  EXPECT_EQ(index.size(), 1u);
  EXPECT_FALSE(index.contains("match.n"));
}

TEST(ArchiveIndex, RefusesDamagedFiles) {
  // Text that does not parse, a byte order mark or a "matches" of the wrong type is a
  // ValidationError. Valid JSON without a "matches" member is another runtime_error.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"matches\": []}", "validation"},
      {"{\"matches\": {\"a\": 1,}}", "validation"},
      {"\xEF\xBB\xBF{\"matches\": {}}", "validation"},
      {"{\"version\": 2}", "unexpected"},
      {"[]", "unexpected"},
  };
  for (const auto& [text, kind] : cases) {
    SCOPED_TRACE(text);
    Archive archive;
    test_support::write_bytes(archive.index_file(), text);
    // Handlers are tried in order, so the ValidationError one has to stand before the wider
    // runtime_error, which could otherwise take its cases.
    try {
      ArchiveIndex::load(archive.dir.path());
      ADD_FAILURE() << "loaded";
    } catch (const common::ValidationError&) {
      EXPECT_EQ(kind, "validation");
    } catch (const std::runtime_error&) {
      EXPECT_EQ(kind, "unexpected");
    }
  }
}

}  // namespace
}  // namespace replay_collector
