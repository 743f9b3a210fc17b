// Atomic writes into a folder deeper than the classic 260-character limit:
// Wine does not enforce the limit, but it takes the \\?\ form only when the
// form is right, so the write proves the form the system is handed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/atomic_file.h"
#include "long_path_win32.h"
#include "scratch_dir.h"

namespace common {
namespace {

namespace fs = std::filesystem;

TEST(LongPathWrite, AtomicWriteBeyondTheClassicLimit) {
  test_support::ScratchDir dir;
  fs::path folder = dir.path();
  while (folder.native().size() < 300) folder /= fs::path(u8"리플레이_보관_깊은_폴더");
  create_folder(folder);
  const fs::path target = folder / "collector_index.json";
  ASSERT_GE(target.native().size(), LONG_PATH_FROM);
  atomic_write(target, folder / "collector_index.json.tmp", "first");
  atomic_write(target, folder / "collector_index.json.tmp", "second");
  EXPECT_EQ(read_file(target), "second");
  EXPECT_FALSE(fs::exists(folder / "collector_index.json.tmp"));
}

}  // namespace
}  // namespace common
