#pragma once
// An event that stays set once set, until it is cleared: a hand-over or a stop
// wakes every thread that waits, and a late waiter still sees it.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace replay_collector {

class ManualResetEvent {
 public:
  void set();
  void clear();
  // Waits until the event is set or the time has passed; true when it is set.
  bool wait_for(std::chrono::duration<double> timeout);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace replay_collector
