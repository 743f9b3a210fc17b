#pragma once
// The collector identity and the per-match rank snapshots: the only forms in
// which the extension's profile and rank data, or a typed nickname, enter the
// system. Pure functions; every refusal is a common::ValidationError raised at
// the first failing check.
//
// Collector identity: {"nickname", "provider", "profile_hash",
// "identity_source"}. Rank snapshot: {"matchId", "startTime", "map",
// "partyType", "leagueType", "rankBeforeMatch", "rankAfterMatch",
// "rankPointsBeforeMatch", "rankPointsAfterMatch", "wasRankPointPlacementMatch",
// "wasRankPointFinalPlacementMatch"}, every key always present.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace collector_metadata {

inline constexpr std::array<std::string_view, 5> PROVIDERS = {"kakao", "psn", "xbox", "steam",
                                                              "epic"};
inline constexpr std::size_t MAX_RANK_ITEMS = 50;

struct Captured {
  std::optional<common::Json> identity;
  // Match ID -> rank snapshot, in the order of the rank items (a JSON object).
  common::Json ranks = common::Json::object();
};

// profile: the hand-over's "collector" value (null when absent). matches: its
// "rank_matches" value; the caller passes [] when that value is empty (see
// is_empty). ids: the hand-over's validated match IDs without repeats.
Captured capture(const common::Json& profile, const common::Json& matches,
                 const std::vector<std::string>& ids);

// name: the typed nickname as received (null or "" when absent). Absent when
// nothing but white space was typed.
std::optional<common::Json> manual_identity(const common::Json& name);

}  // namespace collector_metadata
