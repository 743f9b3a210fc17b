// The change of archive folder: what is opened, what is remembered, and that
// every refusal or failure keeps the old folder in use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "collector/collector.h"
#include "collector_metadata/rank_records.h"
#include "common/errors.h"
#include "common/json_write.h"
#include "index_copy.h"
#include "platform/utf8_path.h"
#include "run_harness.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using test::refusal;

const std::string RUN_BUSY = "수집이 끝난 뒤 저장 폴더를 바꿔주세요.";
const std::string CHOOSE_FOLDER = "저장할 폴더를 선택하세요.";
const std::string CHANGED = "저장 폴더를 변경했습니다. 이전 보관 파일은 원래 폴더에 남습니다.";

// Each test starts from an archive "old" with one match and no settings file. That a settings file
// exists afterwards therefore proves that a change wrote it.
class ChangeOutput : public ::testing::Test {
 protected:
  Collector& open(bool with_settings = true) {
    // The old index is on disk before the collector is built, so the collector begins with one
    // entry. The checks after a refusal count on that size.
    test::TestArchive old_archive(scratch / "old");
    old_archive.add_raw("match.old-1", test::replay_response());
    old_archive.write();
    CollectorOptions options = test::collector_options(scratch.path(), scratch / "old");
    if (with_settings) options.settings_path = settings;
    collector_ = std::make_unique<Collector>(std::move(options));
    return *collector_;
  }

  // The collector still works in the old folder, as before the attempt, and
  // its log holds just `logs`.
  void expect_unchanged(Collector& collector, const common::Json& logs = common::Json::array()) {
    EXPECT_EQ(collector.archive_folder(), scratch / "old");
    EXPECT_EQ(test::index_copy(collector).size(), 1u);
    // A settings file left by a refused change would make the next start open the refused folder.
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_EQ(collector.state().at("logs"), logs);
  }

  // The order of these members matters: settings is built from scratch, and collector_, being
  // last, is destroyed first, while the folder object still exists.
  test_support::ScratchDir scratch;
  fs::path settings = scratch / ".collector-settings.json";
  std::unique_ptr<Collector> collector_;
};

TEST_F(ChangeOutput, NewFolderIsCreatedAndRemembered) {
  const common::Json identity = {
      {"nickname", "수집가"}, {"provider", "steam"}, {"profile_hash", std::string(64, 'a')}};
  // The record is stored before open() so that the old state counts 1. Without it, the 0 after the
  // change would prove nothing.
  collector_metadata::RankRecords(scratch / "old").add(identity, {"match.old-1"}, {});
  Collector& collector = open();
  const common::Json old_state = collector.state();
  ASSERT_EQ(old_state.at("metadata_records"), 1);
  ASSERT_EQ(old_state.at("files").size(), 1u);
  const std::string before = test_support::read_bytes(scratch / "old" / "collector_index.json");
  // Two missing levels with non-ASCII names: the parent has to be created too, and the path has to
  // survive the way through UTF-8 and back.
  const fs::path target =
      scratch / platform::path_from_utf8("새 폴더") / platform::path_from_utf8("보관");
  collector.change_output(platform::path_to_utf8(target));

  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(collector.archive_folder(), target);
  const common::Json state = collector.state();
  EXPECT_EQ(state.at("stored"), 0);
  EXPECT_EQ(state.at("folder"), platform::path_to_utf8(target));
  // The rank records are the new folder's (none yet).
  EXPECT_EQ(state.at("metadata_records"), 0);
  EXPECT_EQ(state.at("collector_records"), common::Json::array());
  EXPECT_EQ(state.at("known_accounts"), common::Json::array());
  EXPECT_EQ(state.at("files"), common::Json::array());
  EXPECT_EQ(state.at("message"), CHANGED);
  EXPECT_EQ(state.at("logs"), common::Json({CHANGED}));
  // Compared as bytes: CRLF line ends, an indent of two spaces, "version" first and no line end
  // after the closing brace. The path is quoted by the JSON writer, which takes care of
  // backslashes.
  EXPECT_EQ(test_support::read_bytes(settings),
            "{\r\n  \"version\": 1,\r\n  \"output\": " +
                common::quote_json_string(platform::path_to_utf8(target)) + "\r\n}");
  EXPECT_FALSE(fs::exists(scratch / ".collector-settings.json.tmp"));
  // Nothing moves: the old folder keeps its files, the new one gets none yet.
  EXPECT_EQ(test_support::read_bytes(scratch / "old" / "collector_index.json"), before);
  EXPECT_TRUE(fs::exists(scratch / "old" / "match.old-1.json"));
  // Opening a folder without an archive writes no empty index into it.
  EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(ChangeOutput, ExistingArchiveIsOpenedAndTheSameFolderAgainIsReadAgain) {
  Collector& collector = open();
  test::TestArchive other(scratch / "other");
  other.add_raw("match.other-1", test::replay_response());
  other.add_raw("match.other-2", test::replay_response());
  other.write();
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(test::index_copy(collector).size(), 2u);

  // The index file changes here without the collector's knowledge. Only a second reading of the
  // folder can raise the size from 2 to 3.
  other.add_raw("match.other-3", test::replay_response());
  other.write();
  // Removed so that its presence at the end shows that choosing the same folder again writes the
  // settings again.
  fs::remove(settings);
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(test::index_copy(collector).size(), 3u);
  EXPECT_TRUE(fs::exists(settings));
  // One line for each change, the repeated one included.
  EXPECT_EQ(collector.state().at("logs").size(), 2u);
}

TEST_F(ChangeOutput, WithoutSettingsPathNothingIsRemembered) {
  Collector& collector = open(false);
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(collector.archive_folder(), scratch / "other");
  EXPECT_FALSE(fs::exists(settings));
}

TEST_F(ChangeOutput, BusyIsRefusedFirst) {
  Collector& collector = open();
  // Keeps a run waiting through the whole test. It is declared after the collector reference and
  // lives until the checks are done.
  const run_harness::WaitingRun busy(collector);
  // The discovery's own line comes first, from its thread.
  ASSERT_TRUE(run_harness::eventually([&] { return collector.state().at("logs").size() == 1; }));
  const common::Json logs = collector.state().at("logs");
  // A null value is refused with CHOOSE_FOLDER when no run is active, so getting RUN_BUSY here
  // shows which test comes first.
  EXPECT_EQ(refusal([&] { collector.change_output(nullptr); }), RUN_BUSY);
  EXPECT_EQ(refusal([&] { collector.change_output((scratch / "other").string()); }), RUN_BUSY);
  // The refusal comes before the folder is created.
  EXPECT_FALSE(fs::exists(scratch / "other"));
  expect_unchanged(collector, logs);
}

TEST_F(ChangeOutput, BlankOrNonTextValues) {
  Collector& collector = open();
  // Null, empty, only white space, false and an array: values of the wrong type get the same
  // wording as blank text, not a type error.
  for (const common::Json& value : {common::Json(), common::Json(""), common::Json("  \n"),
                                    common::Json(false), common::Json::array({"x"})}) {
    EXPECT_EQ(refusal([&] { collector.change_output(value); }), CHOOSE_FOLDER) << value;
  }
  expect_unchanged(collector);
}

TEST_F(ChangeOutput, FileInThePlaceOfTheFolderIsAnIoError) {
  Collector& collector = open();
  test_support::write_bytes(scratch / "a-file", "x");
  EXPECT_THROW(collector.change_output((scratch / "a-file").string()), common::IoError);
  // Here the parent is a file, so the folder cannot be created; above, the path itself is taken by
  // a file.
  EXPECT_THROW(collector.change_output((scratch / "a-file" / "sub").string()), common::IoError);
  expect_unchanged(collector);
}

TEST_F(ChangeOutput, DamagedFilesOfTheNewFolderKeepTheOldOne) {
  Collector& collector = open();
  // Each of the three folders has one damaged file, so each failure comes from a different check:
  // the records, the type of "matches", and its absence.
  test_support::write_bytes(scratch / "bad-records" / "collector_records.json",
                            "{\"version\": 1, \"records\": []}");
  EXPECT_THROW(collector.change_output((scratch / "bad-records").string()),
               common::ValidationError);
  test_support::write_bytes(scratch / "bad-index" / "collector_index.json",
                            "{\"version\": 2, \"matches\": []}");
  EXPECT_THROW(collector.change_output((scratch / "bad-index").string()), common::ValidationError);
  test_support::write_bytes(scratch / "no-matches" / "collector_index.json", "{}");
  // A missing "matches" is asked for only as a runtime_error, the wider kind that the index tests
  // also expect for it.
  EXPECT_THROW(collector.change_output((scratch / "no-matches").string()), std::runtime_error);
  expect_unchanged(collector);
}

TEST_F(ChangeOutput, SettingsFileThatCannotBeWrittenKeepsTheOldFolder) {
  Collector& collector = open();
  fs::create_directories(settings);  // a folder where the file belongs
  EXPECT_THROW(collector.change_output((scratch / "other").string()), common::IoError);
  // The checks are written out because expect_unchanged demands that nothing exists at the
  // settings path, and here a folder stands there.
  EXPECT_EQ(collector.archive_folder(), scratch / "old");
  EXPECT_EQ(test::index_copy(collector).size(), 1u);
  EXPECT_EQ(collector.state().at("logs"), common::Json::array());
  // The new folder is created before the settings are written and is not removed again when that
  // write fails.
  EXPECT_TRUE(fs::is_directory(scratch / "other"));
}

}  // namespace
}  // namespace replay_collector
