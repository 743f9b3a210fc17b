// What the automatic upload needs of the collector, and its run after a
// collection run.
#include <mutex>

#include "collector/collector.h"

namespace replay_collector {

void Collector::upload_after_run() {
  {
    std::lock_guard guard(lock_);
    if (!run_.last_result || run_.cancelled) return;
  }
  uploader_->run_after_collection(*this);
}

common::Json Collector::archive_index_copy() {
  std::lock_guard guard(lock_);
  return entries_.to_json();
}

bool Collector::stop_requested() {
  std::lock_guard guard(lock_);
  return run_.cancelled;
}

void Collector::with_collector_lock(const std::function<void()>& change) {
  std::lock_guard guard(lock_);
  change();
}

}  // namespace replay_collector
