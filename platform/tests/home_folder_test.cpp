/*
 * Checks the home folder lookup first against the real environment, then against one that the test
 * redirects.
 */
#include "platform/home_folder.h"

#include <gtest/gtest.h>

#include "home_override.h"
#include "platform/utf8_path.h"
#include "scratch_dir.h"

namespace platform {
namespace {

TEST(HomeFolder, TheCurrentUsersHomeIsAnExistingAbsoluteFolder) {
  const auto home = home_folder("");
  ASSERT_TRUE(home.has_value());
  EXPECT_TRUE(home->is_absolute());
  EXPECT_TRUE(std::filesystem::is_directory(*home));
}

TEST(HomeFolder, TheSystemsUsualVariableNamesIt) {
  test_support::ScratchDir scratch;
  // Hangul and a space in the name would expose a lossy conversion on the way through the
  // environment.
  const std::filesystem::path home = scratch / path_from_utf8("사용자 홈");
  test_support::HomeFolderOverride override(home);
  EXPECT_EQ(home_folder(""), home);
}

}  // namespace
}  // namespace platform
