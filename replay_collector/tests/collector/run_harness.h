#pragma once
// Drives collection runs in unit tests: a scripted Bridge behind the
// collector's fetch operation, small valid replay responses, a collector on a
// manual clock, and waits for what the run thread does.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "collector/collector.h"
#include "collector_metadata/rank_records.h"
#include "common/atomic_file.h"
#include "common/base64.h"
#include "common/clock.h"
#include "common/json.h"
#include "gzip_maker.h"
#include "index_copy.h"
#include "scratch_dir.h"

namespace replay_collector::run_harness {

// How a finished run's summary line ends when the archive was kept.
inline const std::string KEPT = " · 기존 보관본은 유지됩니다.";

// A replay response that passes validation: a v2 document on `map` with
// `players` players.
inline std::string replay_response(const std::string& match_id, int players = 2,
                                   const std::string& map = "Baltic_Main") {
  std::string list = "[";
  for (int i = 0; i < players; ++i) {
    list += (i ? ", " : "") + std::string(R"({"i": {"n": "p)") + std::to_string(i) +
            R"(", "t": 1}, "p": {"t": [1.0], "x": [10], "y": [20]}, "v": {"t": [], "e": []}})";
  }
  list += "]";
  const std::string document = R"({"o": {"v": "v2", "s": 100}, "m": {}, "t": {"m": ")" + map +
                               R"(", "w": 816000, "h": 816000}, "p": )" + list + "}";
  return R"({"matchId": ")" + match_id + R"(", "replayData": ")" +
         common::base64_encode(test_support::gzip_member(document)) + R"("})";
}

// Holds a download until the test opens it, so the test can act while it is
// under way.
class Gate {
 public:
  void open() {
    {
      std::lock_guard guard(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Called by the fetcher: marks the download as under way and waits.
  void pass() {
    std::unique_lock guard(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(guard, [this] { return open_; });
  }
  bool wait_entered(std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, limit, [this] { return entered_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool entered_ = false;
};

// Answers per match ID; a match without an answer gets a valid replay.
class FakeBridge {
 public:
  using Answer = std::function<std::string(const std::string& match_id)>;

  void answer(const std::string& match_id, Answer answer) {
    std::lock_guard guard(mutex_);
    answers_[match_id] = std::move(answer);
  }
  std::vector<std::string> requested() {
    std::lock_guard guard(mutex_);
    return requested_;
  }
  Fetcher fetcher() {
    return [this](const std::string& match_id) {
      Answer answer;
      {
        std::lock_guard guard(mutex_);
        requested_.push_back(match_id);
        if (const auto it = answers_.find(match_id); it != answers_.end()) answer = it->second;
      }
      return answer ? answer(match_id) : replay_response(match_id);
    };
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> requested_;
};

// Polls `done` in short real steps; false when it did not come true in time.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits until the collector has no run.
inline bool idle(Collector& collector) {
  return eventually([&collector] { return !collector.state().at("busy").get<bool>(); });
}

// A discovery that waits for the extension, so that the collector is busy
// while it lives; at its end it is stopped and waited for.
class WaitingRun {
 public:
  explicit WaitingRun(Collector& collector) : collector_(collector) {
    collector_.start(std::nullopt);
  }
  WaitingRun(const WaitingRun&) = delete;
  WaitingRun& operator=(const WaitingRun&) = delete;
  ~WaitingRun() {
    collector_.stop();
    EXPECT_TRUE(idle(collector_));
  }

 private:
  Collector& collector_;
};

// A collector on a fresh archive folder, a manual clock and a fake Bridge.
class RunTest : public ::testing::Test {
 protected:
  RunTest() { collector_ = make_collector(); }
  ~RunTest() override {
    // The run thread uses the collector and the gates: never let it outlive
    // them, also when a test ended early (a stop after the run changes nothing).
    for (Gate& gate : gates_) gate.open();
    collector_->stop();
    EXPECT_TRUE(idle());
  }

  // A gate that lives as long as the test's collector.
  Gate& new_gate() { return gates_.emplace_back(); }

  std::unique_ptr<Collector> make_collector(
      collector_metadata::AtomicWriter records_writer = common::atomic_write_parts) {
    CollectorOptions options;
    options.home = scratch.path() / "program";
    options.output = archive();
    options.fetcher = bridge.fetcher();
    options.records_writer = std::move(records_writer);
    return std::make_unique<Collector>(std::move(options), clock);
  }
  // Replaces the idle collector by one whose rank record files are written by
  // `records_writer`.
  void use_records_writer(collector_metadata::AtomicWriter records_writer) {
    collector_ = make_collector(std::move(records_writer));
  }
  std::filesystem::path archive() const { return scratch.path() / "archive"; }
  Collector& collector() { return *collector_; }

  // Waits until no run exists.
  bool idle() { return run_harness::idle(*collector_); }
  // Waits until the activity log holds `line`.
  bool logged(const std::string& line) {
    return eventually([&] {
      const std::vector<std::string> lines = logs();
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }
  std::vector<std::string> logs() { return collector_->state().at("logs"); }
  std::string phase() { return collector_->state().at("phase"); }
  // The line that archiving a match logs.
  std::string saved_line(const std::string& match_id, int players = 2) {
    const common::Json entry = test::index_copy(*collector_).at(match_id);
    return "보관 완료 · " + entry.at("map_name").get<std::string>() + " · 원본 " +
           std::to_string(players) + "명 · " + entry.at("file").get<std::string>();
  }
  std::string pending_nonce() { return collector_->pending_nonce().value_or(""); }
  // Moves the clock on in steps until the scan's wait has ended (it looks at
  // the clock at least every quarter of a second); the scan takes its
  // deadline on its own thread, so one big step could come before it.
  bool end_scan_window() {
    return eventually([this] {
      clock.advance(1);
      // The nonce goes when the wait ends: hand-overs are refused from then on.
      return !collector_->pending_nonce().has_value();
    });
  }

  test_support::ScratchDir scratch;
  common::ManualClock clock;
  FakeBridge bridge;

 private:
  std::list<Gate> gates_;
  std::unique_ptr<Collector> collector_;
};

}  // namespace replay_collector::run_harness
