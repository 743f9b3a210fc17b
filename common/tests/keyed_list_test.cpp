/*
 * Checks a list that finds its items by key and keeps them in the order in which they were first
 * put.
 */
#include "common/keyed_list.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

struct Named {
  std::string name;
  int value;
  // A view into name, valid only while that string is alive and unchanged.
  std::string_view key() const { return name; }
};

TEST(KeyedList, FindsEveryKeyAcrossGrowthAndKeepsPlacesOfReplacedItems) {
  KeyedList<Named> list;
  constexpr int COUNT = 5000;  // many times the table's first size
  for (int i = 0; i < COUNT; ++i) list.put({"key-" + std::to_string(i), i});
  // Put again: the value changes, the place stays.
  for (int i = 0; i < COUNT; i += 7) list.put({"key-" + std::to_string(i), -i});
  ASSERT_EQ(list.size(), static_cast<std::size_t>(COUNT));
  for (int i = 0; i < COUNT; ++i) {
    const std::string key = "key-" + std::to_string(i);
    ASSERT_EQ(list.position(key), static_cast<std::size_t>(i)) << key;
    EXPECT_EQ(list.find(key)->value, i % 7 == 0 ? -i : i) << key;
  }
  // Near misses: a bare prefix, the first unused number and another letter case.
  for (const std::string absent : {"", "key-", "key-5000", "KEY-1"}) {
    EXPECT_FALSE(list.position(absent)) << absent;
    EXPECT_EQ(list.find(absent), nullptr) << absent;
  }
}

TEST(KeyedList, ClearForgetsEverything) {
  KeyedList<Named> list;
  EXPECT_FALSE(list.position("a"));
  list.put({"a", 1});
  list.put({"b", 2});
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.position("a"));
  list.put({"b", 3});
  // "b" was at place 1 before clear(); place 0 shows that no old position survived.
  EXPECT_EQ(list.position("b"), 0u);
  EXPECT_EQ(list[0].value, 3);
}

}  // namespace
}  // namespace common
