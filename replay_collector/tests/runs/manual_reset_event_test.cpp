#include "runs/manual_reset_event.h"

#include <gtest/gtest.h>

#include <thread>

namespace replay_collector {
namespace {

TEST(ManualResetEvent, StaysSetUntilCleared) {
  ManualResetEvent event;
  EXPECT_FALSE(event.wait_for(std::chrono::seconds(0)));
  event.set();
  EXPECT_TRUE(event.wait_for(std::chrono::seconds(0)));
  EXPECT_TRUE(event.wait_for(std::chrono::seconds(0)));  // not consumed by a waiter
  event.clear();
  EXPECT_FALSE(event.wait_for(std::chrono::seconds(0)));
}

TEST(ManualResetEvent, SetWakesAWaiter) {
  ManualResetEvent event;
  std::thread setter([&event] { event.set(); });
  // Far longer than the test may take: returns as soon as the event is set.
  EXPECT_TRUE(event.wait_for(std::chrono::hours(1)));
  setter.join();
}

}  // namespace
}  // namespace replay_collector
