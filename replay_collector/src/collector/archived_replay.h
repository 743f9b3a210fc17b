#pragma once
// The replay document of an archived match's proved raw response, for the
// readers that show a match (the match map, the replay viewer's tracks).
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "collect_landings/replay_document.h"
#include "collect_landings/replay_schema.h"
#include "common/errors.h"
#include "common/gzip.h"
#include "replay_collector/replay_payload.h"

namespace replay_collector {

[[noreturn]] inline void cannot_read(std::string_view failure, const char* why) {
  throw collect_landings::ReplayFormatError(std::string(failure) + why);
}

// The document read in one pass as it is inflated, within the limit of the
// proof; what that pass leaves (another encoding, a failure) is read the
// long way, which gives the failures users know.
inline collect_landings::ReplayDocument archived_document(std::string_view raw) {
  try {
    if (auto read = collect_landings::read_replay_stream(replay_stream(raw), MAX_DECODED)) {
      return std::move(*read);
    }
  } catch (const std::exception&) {
    // told by the long way
  }
  return collect_landings::ReplayDocument(replay_document(raw));
}

// What `use` makes of the document that `raw` carries. Every way the proved
// response can fail to become it is told as a ReplayFormatError beginning
// with `failure`: the decoding's own failures (a damaged gzip stream and a
// value of the wrong kind included) would otherwise leave the page without
// reply. `use` prefixes its own ReplayFormatErrors.
template <typename Use>
auto from_archived_replay(std::string_view raw, std::string_view failure, Use use) {
  try {
    return use(archived_document(raw));
  } catch (const collect_landings::ReplayFormatError&) {
    throw;  // says so already
  } catch (const common::ExpectedError& e) {
    cannot_read(failure, e.what());
  } catch (const common::GzipDataError& e) {
    cannot_read(failure, e.what());
  } catch (const collect_landings::ReplayValueError& e) {
    cannot_read(failure, e.what());
  }
}

}  // namespace replay_collector
