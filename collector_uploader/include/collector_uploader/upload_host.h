#pragma once
// What an upload run needs of the collector. The collector implements this,
// so the uploader never depends on the collector module.
#include <functional>
#include <string>
#include <vector>

#include "common/json.h"

namespace collector_uploader {

struct ArchivedEntry {
  std::string match_id;
  std::string text;
};

class UploadHost {
 public:
  virtual ~UploadHost() = default;

  // A copy of the archive index's entries in index order, each as its JSON
  // text, taken while holding the collector lock. A run reads one entry at a
  // time: a large archive's index is never held as one tree.
  virtual std::vector<ArchivedEntry> archive_entries() = 0;

  // The bytes of one archived match's export. Fails with ValidationError or
  // IoError when the export is refused or unreadable; any other exception
  // (a damaged compressed stream) is an unexpected failure. Takes the
  // collector lock by itself; called without it.
  virtual std::string export_match(const std::string& match_id) = 0;

  // Whether a stop was requested, read under the collector lock.
  virtual bool stop_requested() = 0;

  // Runs `change` while holding the collector lock (recursive).
  virtual void with_collector_lock(const std::function<void()>& change) = 0;
};

}  // namespace collector_uploader
