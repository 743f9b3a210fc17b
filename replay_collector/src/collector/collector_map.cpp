// The picture of an archived match. Only the lookup of its entry holds the
// collector lock: reading the raw file, decoding and drawing run without it,
// so a large match never holds up the page's snapshot.
#include "archive/archived_file.h"
#include "collect_landings/match_map.h"
#include "collector/archived_replay.h"
#include "collector/collector.h"

namespace replay_collector {

std::string Collector::match_map(const std::string& match_id) {
  std::filesystem::path folder;
  common::Json entry;
  {
    std::lock_guard guard(lock_);
    entry = archived_entry_locked(match_id);
    folder = output_;
  }
  return from_archived_replay(proven_raw_file(folder, entry), collect_landings::MATCH_MAP_FAILURE,
                              [&](const collect_landings::ReplayDocument& replay) {
                                return collect_landings::match_map_svg(replay, match_id);
                              });
}

}  // namespace replay_collector
