/*
 * Derives a status from a rank snapshot by rules tested from the top, and tells which statuses
 * stand for a rank worth keeping.
 */
#include "rank_status.h"

#include "collector_metadata/value_rules.h"
#include "common/unicode.h"

namespace collector_metadata {

std::string_view rank_status(const common::Json& snapshot) {
  const auto& rank_after = member(snapshot, "rankAfterMatch");
  const auto& tier = member(rank_after, "tier");
  // Tested before the placement flags, so an "Unranked" tier wins over a placement match.
  if (tier.is_string() && common::unicode_lower(tier.get_ref<const std::string&>()) == "unranked") {
    return "unranked";
  }
  // A null or missing final flag counts as not final.
  if (member(snapshot, "wasRankPointPlacementMatch") == true &&
      member(snapshot, "wasRankPointFinalPlacementMatch") != true) {
    return "placement";
  }
  if (!rank_after.is_null()) return "recorded";
  const auto& league = member(snapshot, "leagueType");
  if (league.is_string() && !league.get_ref<const std::string&>().empty() &&
      league != "competitive") {
    return "not_applicable";
  }
  return "unavailable";
}

bool is_known_status(const common::Json& status) {
  return status == "recorded" || status == "unranked" || status == "placement";
}

}  // namespace collector_metadata
