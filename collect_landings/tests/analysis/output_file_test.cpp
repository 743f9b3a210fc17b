/*
 * Checks that OutputFile swaps in new contents as a whole: writes gather out of sight, commit
 * replaces the target, and an object destroyed without commit leaves the old file as it was.
 */
#include "analysis/output_file.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "platform/utf8_path.h"
#include "scratch_dir.h"

namespace collect_landings {
namespace {

using test_support::read_bytes;
using test_support::ScratchDir;
using test_support::write_bytes;
namespace fs = std::filesystem;

TEST(OutputFile, ReplacesTheFileOnlyWhenCommitted) {
  ScratchDir dir;
  const fs::path path = dir / "out.json";
  write_output_file(path, "first");
  EXPECT_EQ(read_bytes(path), "first");
  {
    OutputFile file(path);
    file.write("sec");
    file.write("ond");
    EXPECT_EQ(read_bytes(path), "first");  // untouched until committed
    file.commit();
  }
  EXPECT_EQ(read_bytes(path), "second");
  {
    // Goes out of scope without commit, which drops "third".
    OutputFile abandoned(path);
    abandoned.write("third");
  }
  EXPECT_EQ(read_bytes(path), "second");
  // No temporary file stays behind either way.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Neither the constructor nor write reports the fault, so a caller learns of it from commit.
TEST(OutputFile, AFileThatCannotBeMadeFailsOnCommit) {
  ScratchDir dir;
  // The file inside makes "folder" a directory that is not empty, so it can't be replaced by a
  // file, and its contents must survive the attempt.
  write_bytes(dir / "folder" / "inside", "x");
  for (const fs::path& path : {dir / "missing" / "out.json", dir / "folder"}) {
    OutputFile file(path);
    file.write("text");
    try {
      file.commit();
      ADD_FAILURE() << path;
    } catch (const common::IoError& e) {
      EXPECT_EQ(e.what(), "파일을 만들지 못했습니다: " + platform::path_to_utf8(path));
    }
  }
  EXPECT_EQ(read_bytes(dir / "folder" / "inside"), "x");
}

}  // namespace
}  // namespace collect_landings
