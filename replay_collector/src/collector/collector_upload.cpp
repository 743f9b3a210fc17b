#include <mutex>

#include "collector/collector.h"

namespace replay_collector {

void Collector::upload_after_run() {
  {
    std::lock_guard guard(lock);
    if (!last_result || cancelled) return;
  }
  uploader->run_after_collection(*this);
}

common::Json Collector::archive_index_copy() {
  std::lock_guard guard(lock);
  return entries;
}

bool Collector::stop_requested() {
  std::lock_guard guard(lock);
  return cancelled;
}

void Collector::with_collector_lock(const std::function<void()>& change) {
  std::lock_guard guard(lock);
  change();
}

}  // namespace replay_collector
