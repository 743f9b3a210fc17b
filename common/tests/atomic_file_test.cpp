#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "scratch_dir.h"

namespace common {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFileTest, LeftoverTemporaryFileIsReplaced) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "a.json", "old");
  test_support::write_bytes(dir / "a.json.tmp", "a longer leftover of a cut write");
  atomic_write(dir / "a.json", dir / "a.json.tmp", "new");
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "new");
  EXPECT_FALSE(fs::exists(dir / "a.json.tmp"));
}

#ifndef _WIN32
TEST(AtomicFileTest, LinkAtTheTemporaryNameIsNotFollowed) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "victim", "untouched");
  fs::create_symlink(dir / "victim", dir / "a.json.tmp");
  atomic_write(dir / "a.json", dir / "a.json.tmp", "new");
  EXPECT_EQ(test_support::read_bytes(dir / "victim"), "untouched");
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "new");
  EXPECT_FALSE(fs::is_symlink(dir / "a.json"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a.json.tmp")));
}
#endif

TEST(AtomicFileTest, TemporaryNameThatCannotBeTakenLeavesTheTargetAlone) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "a.json", "old");
  test_support::write_bytes(dir / "a.json.tmp" / "inside", "a folder in the way");
  EXPECT_THROW(atomic_write(dir / "a.json", dir / "a.json.tmp", "new"), IoError);
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "old");
  EXPECT_EQ(test_support::read_bytes(dir / "a.json.tmp" / "inside"), "a folder in the way");
}

}  // namespace
}  // namespace common
