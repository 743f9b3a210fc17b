// The hand-over with the companion extension: `receive`, the wait of a
// discovery and of a multi-account scan, and the per-account recording.
#include <algorithm>
#include <chrono>

#include "collector/collector.h"
#include "collector_metadata/identity.h"
#include "collector_metadata/value_rules.h"
#include "platform/crypto.h"

namespace replay_collector {

namespace {

// Longest sleep of the scan between two looks at the stop flag and the clock.
constexpr double SCAN_STEP_SECONDS = 0.25;

constexpr std::string_view SCAN_WAITING =
    "열린 Bridge 경기 목록을 확인하는 중입니다. 로그인된 계정을 차례로 받습니다.";
constexpr std::string_view DISCOVERY_WAITING =
    "Bridge 연결 대기 · 로그인된 최근 경기 목록을 열어주세요.";
constexpr std::string_view NOTHING_RECEIVED =
    "경기 목록을 받지 못했습니다. 확장 기능 설치·로그인 상태를 확인하거나 경기 링크로 수집하세요.";
constexpr std::string_view PROFILE_MISSING =
    "일부 프로필의 닉네임·티어를 받지 못했습니다. 해당 프로필의 확장 업데이트를 확인하세요.";

}  // namespace

bool Collector::receive(std::string_view given_nonce, const common::Json& values,
                        const common::Json& profile, const common::Json& rank_matches) {
  std::lock_guard guard(lock_);
  if (!hand_over_.nonce || !platform::constant_time_equal(given_nonce, *hand_over_.nonce)) {
    return false;
  }
  const std::optional<std::vector<std::string>> ids = handed_over_ids(values);
  if (!ids) return false;
  const common::Json no_ranks = common::Json::array();
  collector_metadata::Captured captured = collector_metadata::capture(
      profile, collector_metadata::is_empty(rank_matches) ? no_ranks : rank_matches, *ids);
  if (hand_over_.multi) {
    return receive_account_locked(*ids, std::move(captured.identity), std::move(captured.ranks));
  }

  hand_over_.discovered = *ids;
  hand_over_.profile = std::move(captured.identity);
  hand_over_.ranks = std::move(captured.ranks);
  // One hand-over ends a discovery: any later one finds no nonce.
  hand_over_.nonce.reset();
  event_.set();
  return true;
}

bool Collector::receive_account_locked(const std::vector<std::string>& ids,
                                       std::optional<common::Json> identity, common::Json ranks) {
  std::vector<ScanBatch>& batches = hand_over_.batches;
  const std::string key = batch_key(identity, ids);
  if (hand_over_.seen_profiles.contains(key)) {
    // The same account again: extend its list. A repeated list without
    // identity is simply taken again.
    const auto batch = identity
                           ? std::find_if(batches.begin(), batches.end(),
                                          [&](const ScanBatch& b) {
                                            return b.profile && same_account(*b.profile, *identity);
                                          })
                           : batches.end();
    if (batch == batches.end()) return true;
    std::vector<std::string> merged = batch->ids;
    append_new(merged, ids);
    if (merged.size() > MAX_ACCOUNT_IDS) return false;
    const bool grew = merged.size() > batch->ids.size();
    common::Json merged_ranks = batch->ranks;
    for (const auto& [match_id, snapshot] : ranks.items()) merged_ranks[match_id] = snapshot;
    *batch = ScanBatch{identity, std::move(merged_ranks), std::move(merged)};
    append_new(hand_over_.discovered, ids);
    if (grew) {
      log_locked("계정 목록 갱신 · " + account_nickname(identity) + " · " +
                 std::to_string(batch->ids.size()) + "경기");
    }
    return true;
  }
  if (batches.size() >= MAX_ACCOUNTS) return false;
  hand_over_.seen_profiles.insert(key);
  const std::string nickname = account_nickname(identity);
  batches.push_back(ScanBatch{std::move(identity), std::move(ranks), ids});
  append_new(hand_over_.discovered, ids);
  log_locked("계정 감지 · " + nickname + " · " + std::to_string(ids.size()) + "경기");
  event_.set();
  return true;
}

bool Collector::wait_for_extension(RunPlan& plan, double timeout) {
  bool scan;
  {
    std::lock_guard guard(lock_);
    scan = hand_over_.multi;
  }
  log(std::string(scan ? SCAN_WAITING : DISCOVERY_WAITING));
  if (scan) {
    wait_for_scan_window(timeout);
  } else {
    // A hand-over or a stop ends it early, also one that came before the wait.
    event_.wait_for(std::chrono::duration<double>(timeout));
  }

  std::lock_guard guard(lock_);
  plan.ids = hand_over_.discovered;
  plan.identity = hand_over_.profile;
  plan.ranks = hand_over_.ranks;
  // From here on every hand-over is refused, so the lists stay as read.
  hand_over_.nonce.reset();
  run_.scan_deadline.reset();
  if (plan.ids.empty() && !run_.cancelled) {
    run_.phase = RunPhase::needs_setup;
    log_locked(std::string(NOTHING_RECEIVED));
    return false;
  }
  return true;
}

void Collector::wait_for_scan_window(double timeout) {
  // The scan lasts its whole window unless a stop ends it; a hand-over only
  // wakes the loop early. Time is read from `clock_`, so tests move it.
  const double deadline = clock_.monotonic_seconds() + timeout;
  while (!stop_requested()) {
    const double left = deadline - clock_.monotonic_seconds();
    if (left <= 0) return;
    event_.wait_for(std::chrono::duration<double>(std::min(SCAN_STEP_SECONDS, left)));
    event_.clear();
  }
}

void Collector::record_accounts() {
  std::vector<ScanBatch> accounts;
  {
    std::lock_guard guard(lock_);
    accounts = hand_over_.batches;
  }
  for (const ScanBatch& batch : accounts) {
    if (batch.profile) {
      {
        std::lock_guard guard(lock_);
        add_rank_records_locked(batch.profile, batch.ids, batch.ranks);
      }
      log("수집자 " + account_nickname(batch.profile) + " · 티어 정보 " +
          std::to_string(batch.ranks.size()) + "개 보관");
    } else {
      log(std::string(PROFILE_MISSING));
    }
  }
}

}  // namespace replay_collector
