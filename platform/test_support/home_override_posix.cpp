/*
 * Saves HOME in previous_ before overwriting it; the destructor unsets the variable when there was
 * none to save.
 */
#include <cstdlib>

#include "home_override.h"

namespace test_support {

HomeFolderOverride::HomeFolderOverride(const std::filesystem::path& folder) {
  // The assignment copies the text, since setenv may invalidate the pointer from getenv.
  if (const char* value = std::getenv("HOME")) previous_ = value;
  ::setenv("HOME", folder.c_str(), 1);
}

HomeFolderOverride::~HomeFolderOverride() {
  if (previous_) {
    ::setenv("HOME", previous_->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

}  // namespace test_support
