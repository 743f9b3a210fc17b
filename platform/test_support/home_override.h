#pragma once
// Points the current user's home folder, as platform::home_folder finds it,
// at a test's folder for the object's lifetime (HOME on POSIX, USERPROFILE on
// Windows), and restores what was there.
#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

class HomeFolderOverride {
 public:
  explicit HomeFolderOverride(const std::filesystem::path& folder);
  ~HomeFolderOverride();
  HomeFolderOverride(const HomeFolderOverride&) = delete;
  HomeFolderOverride& operator=(const HomeFolderOverride&) = delete;

 private:
  std::optional<std::filesystem::path::string_type> previous_;
};

}  // namespace test_support
