#include "platform/program_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ProgramPath, ExecutableFolderHoldsTheRunningTestProgram) {
  const std::filesystem::path folder = executable_folder();
  EXPECT_TRUE(folder.is_absolute());
  EXPECT_TRUE(std::filesystem::exists(folder / "platform_tests"));
}

}  // namespace
}  // namespace platform
