/*
 * The flag is tested under the mutex, so an event set before the wait returns at once and a
 * spurious wake-up does not count.
 */
#include "runs/manual_reset_event.h"

namespace replay_collector {

void ManualResetEvent::set() {
  {
    std::lock_guard guard(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

void ManualResetEvent::clear() {
  std::lock_guard guard(mutex_);
  set_ = false;
}

bool ManualResetEvent::wait_for(std::chrono::duration<double> timeout) {
  std::unique_lock guard(mutex_);
  return changed_.wait_for(guard, timeout, [this] { return set_; });
}

}  // namespace replay_collector
