#include "archive/archive_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "collector/archive_test_support.h"
#include "collector/collector.h"
#include "common/errors.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using test::refusal;

const std::string ENTER_PATH = "폴더 경로를 입력하세요.";
const std::string NOT_A_FOLDER =
    "존재하는 폴더 경로를 입력하세요. 새 폴더는 저장 경로 칸에서 만들 수 있습니다.";
const std::string RUN_BUSY = "수집이 끝난 뒤 저장 폴더를 바꿔주세요.";
const std::string CHOOSE_FOLDER = "저장할 폴더를 선택하세요.";
const std::string CHANGED = "저장 폴더를 변경했습니다. 이전 보관 파일은 원래 폴더에 남습니다.";

// Sets the working folder (and HOME) for its lifetime.
class Surroundings {
 public:
  Surroundings(const fs::path& working, const std::optional<fs::path>& home)
      : previous_working_(fs::current_path()) {
    if (const char* value = getenv("HOME")) previous_home_ = value;
    fs::current_path(working);
    if (home) setenv("HOME", home->c_str(), 1);
  }
  ~Surroundings() {
    fs::current_path(previous_working_);
    if (previous_home_) {
      setenv("HOME", previous_home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

 private:
  fs::path previous_working_;
  std::optional<std::string> previous_home_;
};

std::vector<std::string> names(const common::Json& listing) {
  std::vector<std::string> result;
  for (const common::Json& folder : listing.at("folders")) result.push_back(folder.at("name"));
  return result;
}

TEST(ResolveFolderPath, HomeRelativeLinksAndMissingParts) {
  test_support::ScratchDir scratch;
  fs::create_directories(scratch / "home" / "docs");
  fs::create_directories(scratch / "work" / "real");
  fs::create_directory_symlink(scratch / "work" / "real", scratch / "work" / "link");
  Surroundings surroundings(scratch / "work", scratch / "home");

  struct Case {
    std::string value;
    fs::path expected;
  };
  const std::vector<Case> cases = {
      {"~", scratch / "home"},
      {"~/docs", scratch / "home" / "docs"},
      {"~/", scratch / "home"},
      {"sub/../new", scratch / "work" / "new"},
      {"link/x/", scratch / "work" / "real" / "x"},
      {"./link/../real", scratch / "work" / "real"},
      {"  spaced ", scratch / "work" / "  spaced "},
      {"docs~", scratch / "work" / "docs~"},
      {"~no-such-user-here/a", scratch / "work" / "~no-such-user-here" / "a"},
      {(scratch / "home" / "." / "docs").string(), scratch / "home" / "docs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_folder_path(c.value), c.expected) << c.value;
  }
  // Another user's home folder, where the system knows the account.
  EXPECT_EQ(resolve_folder_path("~root/x"), fs::path("/root/x"));
  EXPECT_THROW(resolve_folder_path(std::string("a\0b", 3)), common::IoError);
}

TEST(ListDirectories, CaseFoldedOrderWithoutHiddenFoldersOrFiles) {
  test_support::ScratchDir scratch;
  for (const char* name : {"Gamma", "alpha", "Beta", ".hidden", "Straße", "zeta"}) {
    fs::create_directories(scratch / "list" / name);
  }
  test_support::write_bytes(scratch / "list" / "aardvark.txt", "file");
  fs::create_directory_symlink(scratch / "list" / "zeta", scratch / "list" / "delta-link");
  fs::create_symlink(scratch / "list" / "aardvark.txt", scratch / "list" / "file-link");
  fs::create_symlink(scratch / "missing", scratch / "list" / "broken-link");

  const common::Json listing = list_directories((scratch / "list").string());
  EXPECT_EQ(names(listing),
            (std::vector<std::string>{"alpha", "Beta", "delta-link", "Gamma", "Straße", "zeta"}));
  EXPECT_EQ(listing.at("path"), (scratch / "list").string());
  EXPECT_EQ(listing.at("parent"), scratch.path().string());
  EXPECT_EQ(listing.at("folders").at(0),
            common::Json({{"name", "alpha"}, {"path", (scratch / "list" / "alpha").string()}}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : listing.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "parent", "folders"}));
}

TEST(ListDirectories, StopsAtThreeHundredFolders) {
  test_support::ScratchDir scratch;
  std::vector<std::string> expected;
  for (int n = 1; n <= 301; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", n);
    fs::create_directories(scratch / name);
    if (n <= 300) expected.push_back(name);
  }
  // Hidden folders and files sorted first do not use up the 300.
  fs::create_directories(scratch / ".a");
  test_support::write_bytes(scratch / "a.txt", "");
  EXPECT_EQ(names(list_directories(scratch.path().string())), expected);
}

TEST(ListDirectories, RootIsItsOwnParent) {
  const common::Json listing = list_directories("/");
  EXPECT_EQ(listing.at("path"), "/");
  EXPECT_EQ(listing.at("parent"), "/");
}

TEST(ListDirectories, HomeAndRelativePaths) {
  test_support::ScratchDir scratch;
  fs::create_directories(scratch / "home" / "in-home");
  fs::create_directories(scratch / "work" / "here" / "in-work");
  Surroundings surroundings(scratch / "work", scratch / "home");
  EXPECT_EQ(names(list_directories("~")), std::vector<std::string>{"in-home"});
  EXPECT_EQ(names(list_directories("here")), std::vector<std::string>{"in-work"});
}

TEST(ListDirectories, Refusals) {
  test_support::ScratchDir scratch;
  test_support::write_bytes(scratch / "file", "x");
  const std::vector<std::pair<common::Json, std::string>> cases = {
      {nullptr, ENTER_PATH},
      {42, ENTER_PATH},
      {"", ENTER_PATH},
      {" \t\u3000", ENTER_PATH},
      {(scratch / "file").string(), NOT_A_FOLDER},
      {(scratch / "missing").string(), NOT_A_FOLDER},
  };
  for (const auto& [value, message] : cases) {
    EXPECT_EQ(refusal([&] { list_directories(value); }), message) << value;
  }
}

class ChangeOutput : public ::testing::Test {
 protected:
  Collector& open(bool with_settings = true) {
    test::TestArchive old_archive(scratch / "old");
    old_archive.add_raw("match.old-1", test::replay_response());
    old_archive.write();
    CollectorOptions options = test::collector_options(scratch.path(), scratch / "old");
    if (with_settings) options.settings_path = settings;
    collector_ = std::make_unique<Collector>(std::move(options));
    return *collector_;
  }

  // The collector still works in the old folder, as before the attempt.
  void expect_unchanged(Collector& collector) {
    EXPECT_EQ(collector.output, scratch / "old");
    EXPECT_EQ(collector.entries.size(), 1u);
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_TRUE(collector.logs.empty());
  }

  test_support::ScratchDir scratch;
  fs::path settings = scratch / ".collector-settings.json";
  std::unique_ptr<Collector> collector_;
};

TEST_F(ChangeOutput, NewFolderIsCreatedAndRemembered) {
  Collector& collector = open();
  const std::string before = test_support::read_bytes(scratch / "old" / "collector_index.json");
  const fs::path target = scratch / "새 폴더" / "보관";
  collector.change_output(target.string());

  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(collector.output, target);
  EXPECT_EQ(collector.state().at("stored"), 0);
  EXPECT_EQ(collector.state().at("folder"), target.string());
  EXPECT_EQ(collector.rank_records.output(), target);
  EXPECT_EQ(collector.message, CHANGED);
  EXPECT_EQ(collector.logs, std::vector<std::string>{CHANGED});
  EXPECT_EQ(test_support::read_bytes(settings),
            "{\r\n  \"version\": 1,\r\n  \"output\": \"" + target.string() + "\"\r\n}");
  EXPECT_FALSE(fs::exists(scratch / ".collector-settings.json.tmp"));
  // Nothing moves: the old folder keeps its files, the new one gets none yet.
  EXPECT_EQ(test_support::read_bytes(scratch / "old" / "collector_index.json"), before);
  EXPECT_TRUE(fs::exists(scratch / "old" / "match.old-1.json"));
  EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(ChangeOutput, ExistingArchiveIsOpenedAndTheSameFolderAgainIsReadAgain) {
  Collector& collector = open();
  test::TestArchive other(scratch / "other");
  other.add_raw("match.other-1", test::replay_response());
  other.add_raw("match.other-2", test::replay_response());
  other.write();
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(collector.entries.size(), 2u);

  other.add_raw("match.other-3", test::replay_response());
  other.write();
  fs::remove(settings);
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(collector.entries.size(), 3u);
  EXPECT_TRUE(fs::exists(settings));
  EXPECT_EQ(collector.logs.size(), 2u);
}

TEST_F(ChangeOutput, WithoutSettingsPathNothingIsRemembered) {
  Collector& collector = open(false);
  collector.change_output((scratch / "other").string());
  EXPECT_EQ(collector.output, scratch / "other");
  EXPECT_FALSE(fs::exists(settings));
}

TEST_F(ChangeOutput, BusyIsRefusedFirst) {
  Collector& collector = open();
  collector.busy = true;
  EXPECT_EQ(refusal([&] { collector.change_output(nullptr); }), RUN_BUSY);
  EXPECT_EQ(refusal([&] { collector.change_output((scratch / "other").string()); }), RUN_BUSY);
  EXPECT_FALSE(fs::exists(scratch / "other"));
  expect_unchanged(collector);
}

TEST_F(ChangeOutput, BlankOrNonTextValues) {
  Collector& collector = open();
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
  EXPECT_THROW(collector.change_output((scratch / "a-file" / "sub").string()), common::IoError);
  expect_unchanged(collector);
}

TEST_F(ChangeOutput, DamagedFilesOfTheNewFolderKeepTheOldOne) {
  Collector& collector = open();
  test_support::write_bytes(scratch / "bad-records" / "collector_records.json",
                            "{\"version\": 1, \"records\": []}");
  EXPECT_THROW(collector.change_output((scratch / "bad-records").string()),
               common::ValidationError);
  test_support::write_bytes(scratch / "bad-index" / "collector_index.json",
                            "{\"version\": 2, \"matches\": []}");
  EXPECT_THROW(collector.change_output((scratch / "bad-index").string()), common::ValidationError);
  test_support::write_bytes(scratch / "no-matches" / "collector_index.json", "{}");
  EXPECT_THROW(collector.change_output((scratch / "no-matches").string()), std::runtime_error);
  expect_unchanged(collector);
}

TEST_F(ChangeOutput, SettingsFileThatCannotBeWrittenKeepsTheOldFolder) {
  Collector& collector = open();
  fs::create_directories(settings);  // a folder where the file belongs
  EXPECT_THROW(collector.change_output((scratch / "other").string()), common::IoError);
  EXPECT_EQ(collector.output, scratch / "old");
  EXPECT_EQ(collector.entries.size(), 1u);
  EXPECT_TRUE(collector.logs.empty());
  EXPECT_TRUE(fs::is_directory(scratch / "other"));
}

}  // namespace
}  // namespace replay_collector
