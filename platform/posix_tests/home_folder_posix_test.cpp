/*
 * Checks the named-user branch of home_folder: root resolves to its directory, an unknown name to
 * nothing.
 */
#include <gtest/gtest.h>

#include "platform/home_folder.h"

namespace platform {
namespace {

TEST(PosixHomeFolder, AnotherUsersHomeComesFromTheAccountDatabase) {
  EXPECT_EQ(home_folder("root"), std::filesystem::path("/root"));
  EXPECT_EQ(home_folder("no-such-user-here"), std::nullopt);
}

}  // namespace
}  // namespace platform
