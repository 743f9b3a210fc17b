// What the automatic upload needs of the collector, and its run after a
// collection run.
#include <mutex>

#include "collector/collector.h"

namespace replay_collector {

// Goes on only when the run left a result and was not cancelled. The guard ends before the
// uploader is called, since the uploader gets this collector and the methods below take the lock
// themselves.
void Collector::upload_after_run() {
  {
    std::lock_guard guard(lock_);
    if (!run_.last_result || run_.cancelled) return;
  }
  uploader_->run_after_collection(*this);
}

std::vector<collector_uploader::ArchivedEntry> Collector::archive_entries() {
  std::lock_guard guard(lock_);
  std::vector<collector_uploader::ArchivedEntry> entries;
  entries.reserve(entries_.size());
  // The views are copied into strings, so the caller can use the list after the lock is released.
  entries_.each_text([&entries](std::string_view match_id, std::string_view text) {
    entries.push_back({std::string(match_id), std::string(text)});
  });
  return entries;
}

bool Collector::stop_requested() {
  std::lock_guard guard(lock_);
  return run_.cancelled;
}

// If the change throws, the guard still releases the lock and the exception passes on.
void Collector::with_collector_lock(const std::function<void()>& change) {
  std::lock_guard guard(lock_);
  change();
}

}  // namespace replay_collector
