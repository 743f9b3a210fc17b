#include "platform/home_folder.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HomeFolder, TheCurrentUsersHomeIsAnExistingAbsoluteFolder) {
  const auto home = home_folder("");
  ASSERT_TRUE(home.has_value());
  EXPECT_TRUE(home->is_absolute());
  EXPECT_TRUE(std::filesystem::is_directory(*home));
}

}  // namespace
}  // namespace platform
