#include <gtest/gtest.h>

#include "collector/archive_test_support.h"
#include "routes/routes.h"

namespace replay_collector {
namespace {

// Read by the page alone: the Host check, as for the match map, and no way
// in but GET.
TEST(ReplayTracksRoute, AGetRouteGuardedLikeTheMatchMap) {
  test_support::ScratchDir scratch;
  common::ManualClock clock;
  Collector collector(test::collector_options(scratch.path(), scratch / "archive"), clock);
  RouteTable table;
  register_match_map_route(table, collector);
  register_replay_tracks_route(table, collector);
  const Route* tracks = table.find(Method::get, "/api/replay-tracks");
  ASSERT_NE(tracks, nullptr);
  EXPECT_EQ(tracks->guard, Guard::host_only);
  EXPECT_EQ(tracks->guard, table.find(Method::get, "/api/match-map")->guard);
  EXPECT_EQ(table.find(Method::post, "/api/replay-tracks"), nullptr);
}

}  // namespace
}  // namespace replay_collector
