/*
 * Checks that atomic_write and atomic_write_parts replace a target file as a whole or leave it as
 * it was. The tests name the temporary file themselves, so they can put an old file, a link or a
 * folder there beforehand, and then look at both names afterwards.
 */
#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "scratch_dir.h"

namespace common {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFileTest, LeftoverTemporaryFileIsReplaced) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "a.json", "old");
  // Longer than "new", so a writer that reused this file without emptying it would leave old bytes
  // after the new ones.
  test_support::write_bytes(dir / "a.json.tmp", "a longer leftover of a cut write");
  atomic_write(dir / "a.json", dir / "a.json.tmp", "new");
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "new");
  EXPECT_FALSE(fs::exists(dir / "a.json.tmp"));
}

#ifndef _WIN32
TEST(AtomicFileTest, LinkAtTheTemporaryNameIsNotFollowed) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "victim", "untouched");
  // A plain open for writing at the temporary name would follow this link and overwrite "victim".
  fs::create_symlink(dir / "victim", dir / "a.json.tmp");
  atomic_write(dir / "a.json", dir / "a.json.tmp", "new");
  EXPECT_EQ(test_support::read_bytes(dir / "victim"), "untouched");
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "new");
  EXPECT_FALSE(fs::is_symlink(dir / "a.json"));
  // symlink_status looks at the name itself, so a link left behind would be found wherever it
  // points.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a.json.tmp")));
}
#endif

TEST(AtomicFileTest, TemporaryNameThatCannotBeTakenLeavesTheTargetAlone) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "a.json", "old");
  // write_bytes creates parent folders, so "a.json.tmp" becomes a folder with a file in it, which
  // cannot be opened for writing or removed by a plain delete.
  test_support::write_bytes(dir / "a.json.tmp" / "inside", "a folder in the way");
  EXPECT_THROW(atomic_write(dir / "a.json", dir / "a.json.tmp", "new"), IoError);
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "old");
  EXPECT_EQ(test_support::read_bytes(dir / "a.json.tmp" / "inside"), "a folder in the way");
}

TEST(AtomicFileTest, PartsMakeTheWholeContent) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "a.json", "old");
  // Small parts gathered, and parts larger than what is gathered at once.
  const std::vector<std::string> parts = {"{", std::string(100000, 'x'), "",
                                          ",", std::string(70000, 'y'),  "}"};
  std::string whole;
  for (const auto& part : parts) whole += part;
  atomic_write_parts(dir / "a.json", dir / "a.json.tmp", [&parts](const PartSink& put) {
    for (const auto& part : parts) put(part);
  });
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), whole);
  EXPECT_FALSE(fs::exists(dir / "a.json.tmp"));

  // A producer that never calls the sink still replaces the target, here with an empty file.
  atomic_write_parts(dir / "a.json", dir / "a.json.tmp", [](const PartSink&) {});
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "");
}

TEST(AtomicFileTest, AFailureAmongThePartsLeavesTheTargetAlone) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "a.json", "old");
  EXPECT_THROW(atomic_write_parts(dir / "a.json", dir / "a.json.tmp",
                                  [](const PartSink& put) {
                                    // More bytes than the largest part in the test above, so some
                                    // may already be in the temporary file when the exception
                                    // comes.
                                    put(std::string(200000, 'x'));
                                    throw IoError("the content failed");
                                  }),
               IoError);
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "old");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a.json.tmp")));
}

}  // namespace
}  // namespace common
