// The hand-over with the companion extension: `receive`, the wait of a
// discovery and of a multi-account scan, and the per-account recording.
#include <algorithm>
#include <chrono>

#include "collector/collector.h"
#include "collector_metadata/identity.h"
#include "collector_metadata/value_rules.h"
#include "platform/crypto.h"
#include "runs/match_links.h"

namespace replay_collector {

namespace {

constexpr std::size_t MAX_HANDED_OVER = 50;  // elements of one "match_ids", repeats included
constexpr std::size_t MAX_ACCOUNT_IDS = 100;
constexpr std::size_t MAX_ACCOUNTS = 10;
// Longest sleep of the scan between two looks at the stop flag and the clock.
constexpr double SCAN_STEP_SECONDS = 0.25;

constexpr std::string_view UNKNOWN_NICKNAME = "이름 미확인";
constexpr std::string_view SCAN_WAITING =
    "열린 Bridge 경기 목록을 확인하는 중입니다. 로그인된 계정을 차례로 받습니다.";
constexpr std::string_view DISCOVERY_WAITING =
    "Bridge 연결 대기 · 로그인된 최근 경기 목록을 열어주세요.";
constexpr std::string_view NOTHING_RECEIVED =
    "경기 목록을 받지 못했습니다. 확장 기능 설치·로그인 상태를 확인하거나 경기 링크로 수집하세요.";
constexpr std::string_view PROFILE_MISSING =
    "일부 프로필의 닉네임·티어를 받지 못했습니다. 해당 프로필의 확장 업데이트를 확인하세요.";

// Appends the IDs of `more` that `list` does not hold yet, in order.
void append_new(std::vector<std::string>& list, const std::vector<std::string>& more) {
  for (const std::string& id : more) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  }
}

// The handed-over IDs without repeats, or absent when the list is refused.
std::optional<std::vector<std::string>> handed_over_ids(const common::Json& values) {
  if (!values.is_array() || values.size() > MAX_HANDED_OVER) return std::nullopt;
  std::vector<std::string> ids;
  for (const common::Json& value : values) {
    if (!value.is_string() || !is_match_id(value.get_ref<const std::string&>())) {
      return std::nullopt;
    }
    append_new(ids, {value.get<std::string>()});
  }
  if (ids.empty()) return std::nullopt;
  return ids;
}

std::string nickname_of(const common::Json& identity) {
  return identity.at("nickname").get<std::string>();
}

bool same_account(const common::Json& a, const common::Json& b) {
  return a.at("provider") == b.at("provider") && a.at("profile_hash") == b.at("profile_hash");
}

// Tells the accounts of one scan apart: the profile for a hand-over with an
// identity, else the list itself.
std::string batch_key(const std::optional<common::Json>& identity,
                      const std::vector<std::string>& ids) {
  if (identity) {
    return identity->at("provider").get<std::string>() + ":" +
           identity->at("profile_hash").get<std::string>();
  }
  std::string joined;
  for (const std::string& id : ids) {
    if (!joined.empty()) joined += "|";
    joined += id;
  }
  return "legacy:" + platform::sha256_hex(joined);
}

}  // namespace

bool Collector::receive(std::string_view given_nonce, const common::Json& values,
                        const common::Json& profile, const common::Json& rank_matches) {
  std::lock_guard guard(lock);
  if (!nonce || !platform::constant_time_equal(given_nonce, *nonce)) return false;
  const std::optional<std::vector<std::string>> ids = handed_over_ids(values);
  if (!ids) return false;
  const common::Json no_ranks = common::Json::array();
  collector_metadata::Captured captured = collector_metadata::capture(
      profile, collector_metadata::is_empty(rank_matches) ? no_ranks : rank_matches, *ids);
  if (multi) return receive_account(*ids, std::move(captured.identity), std::move(captured.ranks));

  discovered = *ids;
  discovery_profile = std::move(captured.identity);
  discovery_ranks = std::move(captured.ranks);
  // One hand-over ends a discovery: any later one finds no nonce.
  nonce.reset();
  event.set();
  return true;
}

bool Collector::receive_account(const std::vector<std::string>& ids,
                                std::optional<common::Json> identity, common::Json ranks) {
  const std::string key = batch_key(identity, ids);
  if (seen_profiles.contains(key)) {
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
    append_new(discovered, ids);
    if (grew) {
      log("계정 목록 갱신 · " + nickname_of(*identity) + " · " + std::to_string(batch->ids.size()) +
          "경기");
    }
    return true;
  }
  if (batches.size() >= MAX_ACCOUNTS) return false;
  seen_profiles.insert(key);
  const std::string nickname = identity ? nickname_of(*identity) : std::string(UNKNOWN_NICKNAME);
  batches.push_back(ScanBatch{std::move(identity), std::move(ranks), ids});
  append_new(discovered, ids);
  log("계정 감지 · " + nickname + " · " + std::to_string(ids.size()) + "경기");
  event.set();
  return true;
}

common::Json Collector::detected_accounts() {
  std::lock_guard guard(lock);
  common::Json accounts = common::Json::array();
  for (const ScanBatch& batch : batches) {
    common::Json nickname = std::string(UNKNOWN_NICKNAME);
    if (batch.profile) nickname = batch.profile->at("nickname");
    accounts.push_back({{"nickname", nickname}, {"matches", batch.ids.size()}});
  }
  return accounts;
}

bool Collector::wait_for_extension(RunPlan& plan, double timeout) {
  bool scan;
  {
    std::lock_guard guard(lock);
    scan = multi;
  }
  log(std::string(scan ? SCAN_WAITING : DISCOVERY_WAITING));
  if (scan) {
    wait_for_scan_window(timeout);
  } else {
    // A hand-over or a stop ends it early, also one that came before the wait.
    event.wait_for(std::chrono::duration<double>(timeout));
  }

  std::lock_guard guard(lock);
  plan.ids = discovered;
  plan.identity = discovery_profile;
  plan.ranks = discovery_ranks;
  // From here on every hand-over is refused, so the lists stay as read.
  nonce.reset();
  scan_deadline.reset();
  if (plan.ids.empty() && !cancelled) {
    phase = "needs_setup";
    log(std::string(NOTHING_RECEIVED));
    return false;
  }
  return true;
}

void Collector::wait_for_scan_window(double timeout) {
  // The scan lasts its whole window unless a stop ends it; a hand-over only
  // wakes the loop early. Time is read from `clock`, so tests move it.
  const double deadline = clock.monotonic_seconds() + timeout;
  while (!stop_requested()) {
    const double left = deadline - clock.monotonic_seconds();
    if (left <= 0) return;
    event.wait_for(std::chrono::duration<double>(std::min(SCAN_STEP_SECONDS, left)));
    event.clear();
  }
}

void Collector::record_accounts() {
  std::vector<ScanBatch> accounts;
  {
    std::lock_guard guard(lock);
    accounts = batches;
  }
  for (const ScanBatch& batch : accounts) {
    if (batch.profile) {
      {
        std::lock_guard guard(lock);
        rank_records.add(batch.profile, batch.ids, batch.ranks);
      }
      log("수집자 " + nickname_of(*batch.profile) + " · 티어 정보 " +
          std::to_string(batch.ranks.size()) + "개 보관");
    } else {
      log(std::string(PROFILE_MISSING));
    }
  }
}

}  // namespace replay_collector
