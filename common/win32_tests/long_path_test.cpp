#include <gtest/gtest.h>

#include <string>

#include "long_path_win32.h"

namespace common {
namespace {

// A folder name that makes any path below it long enough for the long form.
const std::wstring DEEP(LONG_PATH_FROM, L'd');

TEST(LongPathForm, TableOfPaths) {
  struct Case {
    const char* name;
    std::wstring path;
    std::wstring expected;
  };
  // DEEP alone reaches the limit, so a path containing it that stays unchanged does so for its
  // form, not its length. A dot-dot stops at the drive's root or at the share.
  const Case cases[] = {
      {"short drive path", L"C:\\app\\.collector-settings.json",
       L"C:\\app\\.collector-settings.json"},
      {"short UNC path", L"\\\\nas\\share\\a.json", L"\\\\nas\\share\\a.json"},
      {"long drive path", L"C:\\" + DEEP + L"\\a.json", L"\\\\?\\C:\\" + DEEP + L"\\a.json"},
      {"long drive path with slashes, dot and dot-dot", L"d:/x/./" + DEEP + L"/../" + DEEP + L"//a",
       L"\\\\?\\d:\\x\\" + DEEP + L"\\a"},
      {"dot-dot above the drive's root", L"C:\\..\\" + DEEP, L"\\\\?\\C:\\" + DEEP},
      {"long UNC path", L"\\\\nas\\share\\" + DEEP + L"\\a.json",
       L"\\\\?\\UNC\\nas\\share\\" + DEEP + L"\\a.json"},
      {"dot-dot never leaves the share", L"\\\\nas\\share\\..\\..\\" + DEEP,
       L"\\\\?\\UNC\\nas\\share\\" + DEEP},
      {"already prefixed", L"\\\\?\\C:\\" + DEEP + L"\\..\\a", L"\\\\?\\C:\\" + DEEP + L"\\..\\a"},
      {"already prefixed UNC", L"\\\\?\\UNC\\nas\\share\\" + DEEP,
       L"\\\\?\\UNC\\nas\\share\\" + DEEP},
      {"device namespace", L"\\\\.\\" + DEEP, L"\\\\.\\" + DEEP},
      {"long relative path", DEEP + L"\\a.json", DEEP + L"\\a.json"},
      {"long path relative to a drive", L"C:" + DEEP, L"C:" + DEEP},
      {"long path from the current drive's root", L"\\" + DEEP, L"\\" + DEEP},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(long_path_form(c.path), c.expected) << c.name;
  }
}

TEST(LongPathForm, StartsExactlyAtTheLimit) {
  const std::wstring head = L"C:\\";
  // The limit counts the whole path, drive included: three characters of head leave LONG_PATH_FROM
  // - 4 for the filler, one short of the limit.
  const std::wstring below = head + std::wstring(LONG_PATH_FROM - head.size() - 1, L'x');
  const std::wstring at = below + L"x";
  EXPECT_EQ(long_path_form(below), below);
  EXPECT_EQ(long_path_form(at), L"\\\\?\\" + at);
}

}  // namespace
}  // namespace common
