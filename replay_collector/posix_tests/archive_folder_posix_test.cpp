/*
 * Checks two POSIX rules of resolve_folder_path: "~root" becomes that account's home folder, and
 * spaces at the end of a name are kept.
 */
#include <gtest/gtest.h>

#include "archive/archive_folder.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

TEST(PosixResolveFolderPath, AnotherUsersHomeWhereTheSystemKnowsTheAccount) {
  EXPECT_EQ(resolve_folder_path("~root/x"), std::filesystem::path("/root/x"));
}

TEST(PosixResolveFolderPath, TrailingSpacesStayInTheName) {
  test_support::ScratchDir scratch;
  EXPECT_EQ(resolve_folder_path((scratch / "spaced  ").string()), scratch / "spaced  ");
}

}  // namespace
}  // namespace replay_collector
