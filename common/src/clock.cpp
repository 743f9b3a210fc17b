/*
 * Supplies wall-clock time and monotonic seconds, from the system or from a manually driven clock,
 * and formats time points as UTC text. The manual clock's methods share one mutex, so a reader
 * never sees a half-made change to the value it reads.
 */
#include "common/clock.h"

#include <cstdio>

namespace common {
namespace {

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point utc_now() override {
    return std::chrono::system_clock::now();
  }
  double monotonic_seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

Clock& system_clock() {
  // Built on the first call, once even if threads race, and shared by every caller.
  static SystemClock clock;
  return clock;
}

std::chrono::system_clock::time_point ManualClock::utc_now() {
  std::lock_guard guard(mutex_);
  return utc_;
}

double ManualClock::monotonic_seconds() {
  std::lock_guard guard(mutex_);
  return monotonic_;
}

void ManualClock::advance(double seconds) {
  std::lock_guard guard(mutex_);
  monotonic_ += seconds;
  // Both times move under one lock. The cast is needed because the system clock counts in whole
  // ticks; it drops any fraction of a tick.
  utc_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(seconds));
}

void ManualClock::set_utc(std::chrono::system_clock::time_point utc) {
  std::lock_guard guard(mutex_);
  utc_ = utc;
}

std::string utc_timestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // floor rounds towards the past, so half a second before the 1970 epoch gives
  // 1969-12-31T23:59:59 and the time of day is never negative.
  const auto secs = floor<seconds>(when);
  const auto days = floor<std::chrono::days>(secs);
  const year_month_day ymd{days};
  const hh_mm_ss hms{secs - days};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d+00:00",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return buf;
}

}  // namespace common
