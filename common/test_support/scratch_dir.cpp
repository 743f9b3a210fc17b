/*
 * Gives a test a folder of its own under the system's temporary folder, with helpers that write
 * and read whole files. The constructor names the folder after the test that is running, and the
 * destructor asks GoogleTest for that test's result to choose between keeping and deleting.
 */
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace test_support {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  // The name of a parameterized test holds a '/', which would make nested folders: "A/B.c/0"
  // becomes "A_B.c_0".
  for (auto& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  std::random_device rd;
  path_ = fs::temp_directory_path() / ("collector-test-" + name + "-" + std::to_string(rd()));
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info && info->result()->Failed()) {
    // UTF-8 on every system (a Windows path is UTF-16).
    const std::u8string kept = path_.u8string();
    std::fprintf(stderr, "scratch folder kept: %s\n", reinterpret_cast<const char*>(kept.c_str()));
    return;
  }
  // The overloads with an error code do not throw on a failed removal; an exception leaving a
  // destructor would end the program.
  std::error_code ignored;
  // A test may have taken rights from the folder, and without them its entries could not be
  // deleted.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

bool symbolic_links_allowed(const fs::path& folder) {
  const fs::path probe = folder / ".symbolic-link-probe";
  std::error_code error;
  fs::create_directory_symlink(folder, probe, error);
  if (error) return false;
  fs::remove(probe, error);
  return true;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace test_support
