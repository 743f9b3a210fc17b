#pragma once
// One injectable clock for the UTC wall time and the monotonic time, so that
// tests move time forward instead of sleeping.
#include <chrono>
#include <mutex>
#include <string>

namespace common {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point utc_now() = 0;
  // Seconds on a clock that never goes back; only differences mean anything.
  virtual double monotonic_seconds() = 0;
};

// The process's real clock.
Clock& system_clock();

// A clock that moves only when told to; safe to use from several threads.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point utc = {}, double monotonic = 1000.0)
      : utc_(utc), monotonic_(monotonic) {}
  std::chrono::system_clock::time_point utc_now() override;
  double monotonic_seconds() override;
  void advance(double seconds);
  void set_utc(std::chrono::system_clock::time_point utc);

 private:
  std::mutex mutex_;
  std::chrono::system_clock::time_point utc_;
  double monotonic_;
};

// "YYYY-MM-DDTHH:MM:SS+00:00", whole seconds.
std::string utc_timestamp(std::chrono::system_clock::time_point when);

}  // namespace common
