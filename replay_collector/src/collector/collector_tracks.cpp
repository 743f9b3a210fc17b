// The tracks of an archived match for the page's replay viewer. As for the
// match map, only the lookup of its entry holds the collector lock.
#include "archive/archived_file.h"
#include "collect_landings/replay_tracks.h"
#include "collector/archived_replay.h"
#include "collector/collector.h"

namespace replay_collector {

common::Json Collector::replay_tracks(const std::string& match_id) {
  std::filesystem::path folder;
  common::Json entry;
  {
    std::lock_guard guard(lock_);
    entry = archived_entry_locked(match_id);
    folder = output_;
  }
  return from_archived_replay(proven_raw_file(folder, entry),
                              collect_landings::REPLAY_TRACKS_FAILURE,
                              [&](const collect_landings::ReplayDocument& replay) {
                                return collect_landings::replay_tracks(replay, match_id);
                              });
}

}  // namespace replay_collector
