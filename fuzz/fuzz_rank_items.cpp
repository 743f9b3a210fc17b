// The checks of what the companion extension hands over and of a typed
// nickname: the match list, the collector identity and the rank items.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "collector_metadata/identity.h"
#include "collector_metadata/value_rules.h"
#include "common/errors.h"
#include "common/json.h"
#include "runs/hand_over.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using collector_metadata::member;
  common::Json body;
  try {
    body = common::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const common::ValidationError&) {
    return 0;
  }
  if (!body.is_object()) return 0;
  try {
    (void)collector_metadata::manual_identity(member(body, "nickname"));
  } catch (const common::ValidationError&) {
  }
  const auto ids = replay_collector::handed_over_ids(member(body, "match_ids"));
  if (!ids) return 0;
  const common::Json& rank_matches = member(body, "rank_matches");
  try {
    const auto captured = collector_metadata::capture(
        member(body, "collector"),
        collector_metadata::is_empty(rank_matches) ? common::Json::array() : rank_matches, *ids);
    // Only snapshots of handed-over matches are kept.
    for (const auto& [match_id, snapshot] : captured.ranks.items()) {
      if (std::find(ids->begin(), ids->end(), match_id) == ids->end()) __builtin_trap();
    }
  } catch (const common::ValidationError&) {
  }
  return 0;
}
