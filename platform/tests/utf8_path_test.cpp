#include "platform/utf8_path.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace platform {
namespace {

TEST(Utf8Path, KoreanNamesRoundTripAndReachTheFileSystem) {
  test_support::ScratchDir dir;
  const std::string name = "리플레이_보관";
  const std::filesystem::path folder = dir.path() / path_from_utf8(name);
  std::filesystem::create_directory(folder);
  EXPECT_EQ(path_to_utf8(folder.filename()), name);
  EXPECT_EQ(path_to_utf8(std::filesystem::directory_iterator(dir.path())->path().filename()), name);
  EXPECT_EQ(path_to_utf8(path_from_utf8("a/b.json")), "a/b.json");
}

}  // namespace
}  // namespace platform
