/*
 * Checks how a folder path given as text is resolved and how the folders below it are listed. Each
 * test but the one for the root builds its own tree in a scratch folder and compares whole
 * results, so order counts as well as content. Tests of relative and home paths go through
 * Surroundings, which changes the working folder of the whole process, so they must not run beside
 * other tests in the same process. Cases with symbolic links are added only where the system lets
 * the test create them.
 */
#include "archive/archive_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "home_override.h"
#include "platform/utf8_path.h"
#include "refusal.h"
#include "scratch_dir.h"

namespace replay_collector {
namespace {

namespace fs = std::filesystem;
using test::refusal;

// Refusals are told apart by their text: this one is for a value that holds no path, the next for
// a path that is not an existing folder.
const std::string ENTER_PATH = "폴더 경로를 입력하세요.";
const std::string NOT_A_FOLDER =
    "존재하는 폴더 경로를 입력하세요. 새 폴더는 저장 경로 칸에서 만들 수 있습니다.";

// Sets the working folder and the home folder for its lifetime.
class Surroundings {
 public:
  Surroundings(const fs::path& working, const fs::path& home)
      : previous_working_(fs::current_path()), home_(home) {
    // The members are initialized before this body runs, so the previous working folder is already
    // saved here.
    fs::current_path(working);
  }
  // Objects of this class are declared after the scratch folder and so destroyed before it. The
  // process thus leaves the folder before it is removed, which Windows would otherwise refuse.
  ~Surroundings() { fs::current_path(previous_working_); }

 private:
  fs::path previous_working_;
  test_support::HomeFolderOverride home_;
};

std::vector<std::string> names(const common::Json& listing) {
  std::vector<std::string> result;
  // at() throws when a member is missing, so a malformed listing fails the test instead of looking
  // empty.
  for (const common::Json& folder : listing.at("folders")) result.push_back(folder.at("name"));
  return result;
}

TEST(ResolveFolderPath, HomeRelativeLinksAndMissingParts) {
  test_support::ScratchDir scratch;
  fs::create_directories(scratch / "home" / "docs");
  fs::create_directories(scratch / "work" / "real");
  const bool links = test_support::symbolic_links_allowed(scratch.path());
  if (links) fs::create_directory_symlink(scratch / "work" / "real", scratch / "work" / "link");
  Surroundings surroundings(scratch / "work", scratch / "home");

  struct Case {
    std::string value;
    fs::path expected;
  };
  // A tilde means the home folder only when it stands alone or before a separator; "docs~" and
  // "~no-such-user-here" are plain names below the working folder. In "sub/../new" neither "sub"
  // nor "new" exists, yet the path resolves to "new".
  std::vector<Case> cases = {
      {"~", scratch / "home"},
      {"~/docs", scratch / "home" / "docs"},
      {"~/", scratch / "home"},
      {"sub/../new", scratch / "work" / "new"},
      // Not trimmed (Windows itself drops a name's trailing spaces).
      {"  spaced", scratch / "work" / "  spaced"},
      {"docs~", scratch / "work" / "docs~"},
      {"~no-such-user-here/a", scratch / "work" / "~no-such-user-here" / "a"},
      {(scratch / "home" / "." / "docs").string(), scratch / "home" / "docs"},
  };
  if (links) {
    // The link is followed although "x" below it does not exist, and the trailing separator is
    // dropped.
    cases.push_back({"link/x/", scratch / "work" / "real" / "x"});
    cases.push_back({"./link/../real", scratch / "work" / "real"});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_folder_path(c.value), c.expected) << c.value;
  }
  // The explicit length keeps the NUL inside the string; without it the value would end after "a"
  // and resolve normally.
  EXPECT_THROW(resolve_folder_path(std::string("a\0b", 3)), common::IoError);
}

TEST(ListDirectories, CaseFoldedOrderWithoutHiddenFoldersOrFiles) {
  test_support::ScratchDir scratch;
  // Created out of order and in mixed case: plain byte order would put "Beta" and "Gamma" before
  // "alpha".
  for (const char* name : {"Gamma", "alpha", "Beta", ".hidden", "Straße", "zeta"}) {
    fs::create_directories(scratch / "list" / platform::path_from_utf8(name));
  }
  test_support::write_bytes(scratch / "list" / "aardvark.txt", "file");
  std::vector<std::string> expected = {"alpha", "Beta", "Gamma", "Straße", "zeta"};
  if (test_support::symbolic_links_allowed(scratch.path())) {
    // A link to a folder is listed under its own name, while a link to a file and a link to
    // nothing are left out.
    fs::create_directory_symlink(scratch / "list" / "zeta", scratch / "list" / "delta-link");
    fs::create_symlink(scratch / "list" / "aardvark.txt", scratch / "list" / "file-link");
    fs::create_symlink(scratch / "missing", scratch / "list" / "broken-link");
    // Position 2 lies after "alpha" and "Beta" and before "Gamma", where "delta-link" sorts.
    expected.insert(expected.begin() + 2, "delta-link");
  }

  const common::Json listing = list_directories((scratch / "list").string());
  EXPECT_EQ(names(listing), expected);
  EXPECT_EQ(listing.at("path"), (scratch / "list").string());
  EXPECT_EQ(listing.at("parent"), scratch.path().string());
  EXPECT_EQ(listing.at("folders").at(0),
            common::Json({{"name", "alpha"}, {"path", (scratch / "list" / "alpha").string()}}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : listing.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "parent", "folders"}));
}

TEST(ListDirectories, StopsAtThreeHundredFolders) {
  test_support::ScratchDir scratch;
  std::vector<std::string> expected;
  // One folder more than the limit, so "F301" must be missing. The zero padding makes name order
  // match number order.
  for (int n = 1; n <= 301; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", n);
    fs::create_directories(scratch / name);
    if (n <= 300) expected.push_back(name);
  }
  // Hidden folders and files sorted first do not use up the 300.
  fs::create_directories(scratch / ".a");
  test_support::write_bytes(scratch / "a.txt", "");
  EXPECT_EQ(names(list_directories(scratch.path().string())), expected);
}

TEST(ListDirectories, RootIsItsOwnParent) {
  // "/" here, the drive's root ("C:\\") on Windows.
  const std::string root = fs::temp_directory_path().root_path().make_preferred().string();
  const common::Json listing = list_directories(root);
  EXPECT_EQ(listing.at("path"), root);
  EXPECT_EQ(listing.at("parent"), root);
}

TEST(ListDirectories, HomeAndRelativePaths) {
  test_support::ScratchDir scratch;
  fs::create_directories(scratch / "home" / "in-home");
  fs::create_directories(scratch / "work" / "here" / "in-work");
  Surroundings surroundings(scratch / "work", scratch / "home");
  // The two trees hold differently named folders, so the result shows which base was used.
  EXPECT_EQ(names(list_directories("~")), std::vector<std::string>{"in-home"});
  EXPECT_EQ(names(list_directories("here")), std::vector<std::string>{"in-work"});
}

TEST(ListDirectories, Refusals) {
  test_support::ScratchDir scratch;
  test_support::write_bytes(scratch / "file", "x");
  // Null, a number, an empty string and pure white space, the ideographic space U+3000 included,
  // all count as no path. A file and a missing folder share the other message.
  const std::vector<std::pair<common::Json, std::string>> cases = {
      {nullptr, ENTER_PATH},
      {42, ENTER_PATH},
      {"", ENTER_PATH},
      {" \t\u3000", ENTER_PATH},
      {(scratch / "file").string(), NOT_A_FOLDER},
      {(scratch / "missing").string(), NOT_A_FOLDER},
  };
  for (const auto& [value, message] : cases) {
    EXPECT_EQ(refusal([&] { list_directories(value); }), message) << value;
  }
}

}  // namespace
}  // namespace replay_collector
