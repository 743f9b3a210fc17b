/*
 * Asks for another account's home by name and expects no folder.
 */
#include <gtest/gtest.h>

#include "platform/home_folder.h"

namespace platform {
namespace {

TEST(WindowsHomeFolder, AnotherUsersProfileIsNotLookedUp) {
  EXPECT_EQ(home_folder("Administrator"), std::nullopt);
}

}  // namespace
}  // namespace platform
