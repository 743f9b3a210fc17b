/*
 * Checks one raw rank item field by field and rebuilds it as a snapshot with a fixed set of keys.
 * Members of the item outside that set are not carried over. The checks run before anything is
 * assembled, and the first one to fail ends the call with its exception.
 */
#include "rank_snapshot.h"

#include "collector_metadata/start_time.h"
#include "collector_metadata/value_rules.h"
#include "common/errors.h"
#include "messages.h"

namespace collector_metadata {
namespace {

constexpr std::size_t MAP_MAXIMUM = 40;
constexpr std::size_t TYPE_MAXIMUM = 32;

common::Json placement_flag(const common::Json& value) {
  if (value.is_null() || value.is_boolean()) return value;
  throw common::ValidationError(std::string(messages::PLACEMENT));
}

common::Json optional_text(const common::Json& value, std::size_t maximum) {
  // Empty values of any kind become null before the text rule sees them: 0 gives null, while 5 is
  // refused.
  if (is_empty(value)) return nullptr;
  return text(value, maximum);
}

}  // namespace

common::Json rank_snapshot(const common::Json& item) {
  const auto& start = member(item, "startTime");
  // Only null counts as absent here; an empty string goes on to check_start_time() and is refused.
  common::Json start_time =
      start.is_null() ? common::Json() : common::Json(check_start_time(start));
  // The order of checks decides which message a doubly wrong item gets: with map 5 and a final
  // flag of 1, the placement message wins.
  common::Json placement = placement_flag(member(item, "wasRankPointPlacementMatch"));
  common::Json final_placement = placement_flag(member(item, "wasRankPointFinalPlacementMatch"));
  common::Json map = optional_text(member(item, "map"), MAP_MAXIMUM);
  common::Json party_type = optional_text(member(item, "partyType"), TYPE_MAXIMUM);
  common::Json league_type = optional_text(member(item, "leagueType"), TYPE_MAXIMUM);
  common::Json rank_before = rank(member(item, "rankBeforeMatch"));
  common::Json rank_after = rank(member(item, "rankAfterMatch"));
  common::Json points_before = points(member(item, "rankPointsBeforeMatch"));
  common::Json points_after = points(member(item, "rankPointsAfterMatch"));

  common::Json snapshot = common::Json::object();
  snapshot["matchId"] = member(item, "matchId");
  snapshot["startTime"] = std::move(start_time);
  snapshot["map"] = std::move(map);
  snapshot["partyType"] = std::move(party_type);
  snapshot["leagueType"] = std::move(league_type);
  snapshot["rankBeforeMatch"] = std::move(rank_before);
  snapshot["rankAfterMatch"] = std::move(rank_after);
  snapshot["rankPointsBeforeMatch"] = std::move(points_before);
  snapshot["rankPointsAfterMatch"] = std::move(points_after);
  snapshot["wasRankPointPlacementMatch"] = std::move(placement);
  snapshot["wasRankPointFinalPlacementMatch"] = std::move(final_placement);
  return snapshot;
}

}  // namespace collector_metadata
