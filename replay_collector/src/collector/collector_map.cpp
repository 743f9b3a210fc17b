// The picture of an archived match. Only the lookup of its entry holds the
// collector lock: reading the raw file, decoding and drawing run without it,
// so a large match never holds up the page's snapshot.
#include "archive/archived_file.h"
#include "collect_landings/match_map.h"
#include "collect_landings/replay_schema.h"
#include "collector/collector.h"
#include "common/errors.h"
#include "common/gzip.h"
#include "replay_collector/replay_payload.h"

namespace replay_collector {

namespace {

[[noreturn]] void cannot_draw(const char* why) {
  throw collect_landings::ReplayFormatError(std::string(collect_landings::MATCH_MAP_FAILURE) + why);
}

// Every way the proved response can fail to become a picture is told as a
// map failure: the decoding's own failures (a damaged gzip stream and a value
// of the wrong kind included) would otherwise leave the page without reply.
std::string drawn(std::string_view raw, const std::string& match_id) {
  try {
    return collect_landings::match_map_svg(collect_landings::ReplayDocument(replay_document(raw)),
                                           match_id);
  } catch (const collect_landings::ReplayFormatError&) {
    throw;  // says so already
  } catch (const common::ExpectedError& e) {
    cannot_draw(e.what());
  } catch (const common::GzipDataError& e) {
    cannot_draw(e.what());
  } catch (const collect_landings::ReplayValueError& e) {
    cannot_draw(e.what());
  }
}

}  // namespace

std::string Collector::match_map(const std::string& match_id) {
  std::filesystem::path folder;
  common::Json entry;
  {
    std::lock_guard guard(lock_);
    entry = archived_entry_locked(match_id);
    folder = output_;
  }
  return drawn(proven_raw_file(folder, entry), match_id);
}

}  // namespace replay_collector
