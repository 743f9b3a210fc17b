/*
 * Finds a home folder through HOME or the account database; from_account turns a missing entry or
 * an empty directory field into an absent result.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/home_folder.h"

namespace platform {

namespace {

std::optional<std::filesystem::path> from_account(const passwd* entry) {
  if (!entry || !entry->pw_dir || !*entry->pw_dir) return std::nullopt;
  return std::filesystem::path(entry->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> home_folder(std::string_view user) {
  // Backs the strings that account points to, so it must live until from_account has copied
  // pw_dir.
  std::vector<char> buffer(16384);
  passwd account{};
  passwd* found = nullptr;
  if (user.empty()) {
    // HOME first, as a shell expands "~".
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    getpwuid_r(getuid(), &account, buffer.data(), buffer.size(), &found);
  } else {
    // The lookup needs a terminated string, which a string_view does not guarantee.
    const std::string name(user);
    getpwnam_r(name.c_str(), &account, buffer.data(), buffer.size(), &found);
  }
  return from_account(found);
}

}  // namespace platform
