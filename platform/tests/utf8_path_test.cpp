/*
 * Takes Korean names from UTF-8 to a path, through the real file system and back, and expects the
 * same bytes. The first test covers the conversions and a single folder. The second goes through
 * writing a temporary file, renaming it over the target and listing the folder. Both work in a
 * scratch folder of their own.
 */
#include "platform/utf8_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(Utf8Path, KoreanNamesRoundTripAndReachTheFileSystem) {
  test_support::ScratchDir dir;
  const std::string name = "리플레이_보관";
  const fs::path folder = dir.path() / path_from_utf8(name);
  fs::create_directory(folder);
  EXPECT_EQ(path_to_utf8(folder.filename()), name);
  EXPECT_EQ(path_to_utf8(fs::directory_iterator(dir.path())->path().filename()), name);
  EXPECT_EQ(path_to_utf8(path_from_utf8("a/b.json")), "a/b.json");
}

// What the archive does with its files, in a folder and under names that the
// system's narrow code page could not spell.
TEST(Utf8Path, FilesInKoreanFoldersAreWrittenListedAndReplacedByRename) {
  test_support::ScratchDir dir;
  const fs::path folder = dir.path() / path_from_utf8("보관함/경기 기록");
  fs::create_directories(folder);
  const fs::path target = folder / path_from_utf8("기록.json");
  const fs::path temporary = folder / path_from_utf8("기록.json.tmp");
  test_support::write_bytes(target, "old");
  test_support::write_bytes(temporary, "new");

  // The target already exists, and rename has to replace it rather than fail.
  fs::rename(temporary, target);

  EXPECT_EQ(test_support::read_bytes(target), "new");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(path_to_utf8(entry.path().filename()));
  }
  // A single entry shows that the temporary name is gone as well.
  EXPECT_EQ(names, std::vector<std::string>{"기록.json"});
  EXPECT_EQ(path_to_utf8(fs::canonical(target).parent_path().filename()), "경기 기록");
}

}  // namespace
}  // namespace platform
