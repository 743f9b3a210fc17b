#include "platform/program_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ProgramPath, ExecutableFolderHoldsTheRunningTestProgram) {
  const std::filesystem::path folder = executable_folder();
  EXPECT_TRUE(folder.is_absolute());
  // Windows executables carry their extension in the file name.
  EXPECT_TRUE(std::filesystem::exists(folder / "platform_tests") ||
              std::filesystem::exists(folder / "platform_tests.exe"));
}

}  // namespace
}  // namespace platform
