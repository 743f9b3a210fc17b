/*
 * Turns an identity and one match's rank snapshot into the flat record that gets stored, and
 * derives the key it is stored under. Both functions read JSON through member(), which gives null
 * for a missing key or a non-object, so a null snapshot passes through and leaves the rank fields
 * null.
 */
#include "rank_record.h"

#include <cstdint>

#include "collector_metadata/value_rules.h"
#include "common/unicode.h"
#include "platform/crypto.h"
#include "rank_status.h"

namespace collector_metadata {

std::string record_key(const common::Json& identity, const std::string& match_id) {
  // For provider "steam", no hash, nickname "Abc" and match "m1" the hashed text is
  // "steam|abc|m1". Changing this text in any way gives stored records new keys.
  const auto& profile_hash = member(identity, "profile_hash");
  const std::string account =
      is_empty(profile_hash)
          ? common::unicode_casefold(member(identity, "nickname").get<std::string>())
          : profile_hash.get<std::string>();
  return platform::sha256_hex(member(identity, "provider").get<std::string>() + "|" + account +
                              "|" + match_id);
}

common::Json build_record(const common::Json& identity, const std::string& match_id,
                          const common::Json& snapshot, const common::Json& collected_at,
                          const std::string& now) {
  const auto& rp_before = member(snapshot, "rankPointsBeforeMatch");
  const auto& rp_after = member(snapshot, "rankPointsAfterMatch");
  common::Json record = common::Json::object();
  for (const char* key : {"nickname", "provider", "profile_hash", "identity_source"}) {
    record[key] = member(identity, key);
  }
  record["match_id"] = match_id;
  record["collected_at"] = collected_at;
  record["last_collected_at"] = now;
  // Depends only on whether a snapshot exists: one whose ranks are all null still names the bridge
  // here, even where rank_status below comes out as "unavailable".
  record["rank_source"] = snapshot.is_null() ? "unavailable" : "bridge_authenticated_match_list";
  record["rank_status"] = rank_status(snapshot);
  record["rank_before"] = member(snapshot, "rankBeforeMatch");
  record["rank_after"] = member(snapshot, "rankAfterMatch");
  record["rp_before"] = rp_before;
  record["rp_after"] = rp_after;
  // Null unless both values are present, so a missing one is not counted as 0. 1500 before and
  // 1525 after give 25; a loss gives a negative number.
  record["rp_change"] =
      rp_before.is_null() || rp_after.is_null()
          ? common::Json()
          : common::Json(rp_after.get<std::int64_t>() - rp_before.get<std::int64_t>());
  record["start_time"] = member(snapshot, "startTime");
  record["map_id"] = member(snapshot, "map");
  record["game_mode"] = member(snapshot, "partyType");
  record["placement_match"] = member(snapshot, "wasRankPointPlacementMatch");
  record["final_placement_match"] = member(snapshot, "wasRankPointFinalPlacementMatch");
  return record;
}

}  // namespace collector_metadata
