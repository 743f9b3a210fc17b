/*
 * Compares pairs of Windows paths that differ only in case, separators or a "." step, which count
 * as equal, and pairs that differ in a letter or a Korean syllable, which do not.
 */
#include "platform/same_path.h"

#include <gtest/gtest.h>

#include "platform/utf8_path.h"

namespace platform {
namespace {

TEST(WindowsSamePath, NamesCompareWithoutRegardToCaseOrSeparator) {
  EXPECT_TRUE(same_path(L"C:\\Games\\Replays", L"c:/games/REPLAYS"));
  EXPECT_TRUE(same_path(L"C:\\Games\\.\\Replays\\", L"C:\\Games\\Replays\\"));
  EXPECT_TRUE(same_path(path_from_utf8("D:/보관/Ä"), path_from_utf8("d:\\보관\\ä")));
  EXPECT_FALSE(same_path(L"C:\\Games\\Replays", L"C:\\Games\\Replay"));
  EXPECT_FALSE(same_path(path_from_utf8("D:/보관"), path_from_utf8("D:/보곤")));
}

}  // namespace
}  // namespace platform
