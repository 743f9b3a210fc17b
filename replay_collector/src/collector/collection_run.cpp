// The collection run: `start`, the frame of the run on its own thread, the
// download loop with its failure wording and each match's outcome, the result
// and the final steps.
#include <thread>

#include "collector/collector.h"
#include "collector_metadata/identity.h"
#include "common/errors.h"
#include "platform/crypto.h"
#include "platform/http_client.h"

namespace replay_collector {

namespace {

constexpr std::string_view BUSY = "이미 수집 중입니다. 완료하거나 중지한 뒤 다시 시작하세요.";
constexpr std::string_view NO_COLLECTOR =
    "수집자·티어 정보가 없습니다. 확장 기능 업데이트 후 Bridge 목록 수집을 이용하면 자동 "
    "보관됩니다.";
constexpr std::string_view NETWORK_FAILURE =
    "네트워크 연결에 실패했습니다. 잠시 후 다시 시도하세요.";
constexpr std::string_view ARCHIVE_KEPT = " · 기존 보관본은 유지됩니다.";
constexpr std::size_t MATCH_FAILURE_LIMIT = 180;  // code points
constexpr std::size_t RUN_FAILURE_LIMIT = 160;    // code points

}  // namespace

void Collector::start(std::optional<std::vector<std::string>> ids, double timeout,
                      const common::Json& nickname, bool multi_account, RunOrigin origin) {
  // The nickname is judged first, so that a bad one is reported even while
  // a run is busy.
  RunPlan plan;
  plan.identity = collector_metadata::manual_identity(nickname);
  const bool wait_first = !ids.has_value();
  // Drawn before the lock: a failure of the random source must not leave the
  // collector busy without a run.
  const std::optional<std::string> new_nonce =
      wait_first ? std::optional(platform::random_token()) : std::nullopt;
  {
    std::lock_guard guard(lock_);
    if (busy_) throw common::ValidationError(std::string(BUSY));
    busy_ = true;
    event_.clear();
    const RunKind kind = !wait_first     ? RunKind::links
                         : multi_account ? RunKind::scan
                                         : RunKind::discovery;
    // Both made anew: nothing of the last run carries over.
    run_ = RunState();
    run_.phase = wait_first ? RunPhase::connecting : RunPhase::downloading;
    run_.total = wait_first ? 0 : static_cast<std::int64_t>(ids->size());
    if (wait_first) run_.scan_deadline = clock_.monotonic_seconds() + timeout;
    run_.outcomes = RunOutcomes(++runs_started_, kind, origin);
    hand_over_ = HandOver();
    hand_over_.nonce = new_nonce;
    hand_over_.multi = multi_account;
  }
  if (ids) plan.ids = std::move(*ids);
  try {
    // Detached: a run still going when the program ends is abandoned where it
    // stands; every file it writes is replaced atomically.
    std::thread([this, wait_first, timeout, plan = std::move(plan)]() mutable {
      run_collection(wait_first, timeout, std::move(plan));
    }).detach();
  } catch (...) {
    // No thread, no run: the collector must not stay busy for ever.
    {
      std::lock_guard guard(lock_);
      run_.phase = RunPhase::error;
    }
    finish_run();
    throw;
  }
}

common::Json Collector::run_outcomes() {
  std::lock_guard guard(lock_);
  return run_.outcomes.to_json(clock_.monotonic_seconds());
}

void Collector::run_collection(bool wait_first, double timeout, RunPlan plan) {
  try {
    if (!wait_first || wait_for_extension(plan, timeout)) {
      record_collectors(plan);
      conclude(plan, download_matches(plan.ids));
    }
  } catch (const std::exception& failure) {
    std::lock_guard guard(lock_);
    run_.phase = RunPhase::error;
    log_locked("수집 기록 저장 실패 · " + common::shown_message(failure.what(), RUN_FAILURE_LIMIT) +
               std::string(ARCHIVE_KEPT));
  }
  upload_after_run();
  finish_run();
}

void Collector::record_collectors(const RunPlan& plan) {
  if (stop_requested()) return;
  bool scan;
  {
    std::lock_guard guard(lock_);
    scan = hand_over_.multi;
  }
  if (scan) {
    record_accounts();
  } else if (plan.identity) {
    std::lock_guard guard(lock_);
    add_rank_records_locked(plan.identity, plan.ids, plan.ranks);
    log_locked("수집자 " + plan.identity->at("nickname").get<std::string>() + " · 경기 통계 " +
               std::to_string(plan.ranks.size()) + "개 보관 · 조회되지 않은 티어는 미확인");
  } else {
    log(std::string(NO_COLLECTOR));
  }
}

Collector::RunCounts Collector::download_matches(const std::vector<std::string>& ids) {
  {
    std::lock_guard guard(lock_);
    run_.phase = RunPhase::downloading;
    run_.total = static_cast<std::int64_t>(ids.size());
  }
  RunCounts counts;
  for (const std::string& match_id : ids) {
    // Tested only between matches: a download under way always finishes.
    if (stop_requested()) break;
    {
      std::lock_guard guard(lock_);
      run_.outcomes.begin_match(match_id, clock_.monotonic_seconds());
      log_locked("다운로드 중 · " + match_id);
    }
    // Why the match failed, by the first rule that fits.
    std::optional<MatchFailure> failure;
    MatchOutcome outcome = MatchOutcome::failed;
    try {
      if (save(match_id)) {
        ++counts.added;
        outcome = MatchOutcome::saved;
      } else {
        ++counts.skipped;
        outcome = MatchOutcome::duplicate;
      }
    } catch (const platform::HttpStatusError& http) {
      failure =
          MatchFailure{FailureCause::http, "HTTP " + std::to_string(http.status()) +
                                               " · Bridge에서 경기 조회가 가능한지 확인하세요."};
    } catch (const platform::NetworkError&) {
      failure = MatchFailure{FailureCause::network, std::string(NETWORK_FAILURE)};
    } catch (const std::exception& other) {
      failure = MatchFailure{FailureCause::other,
                             common::shown_message(other.what(), MATCH_FAILURE_LIMIT)};
    }
    std::lock_guard guard(lock_);
    if (failure) {
      ++counts.failed;
      log_locked("실패 · " + match_id + " · " + failure->message);
    }
    run_.outcomes.end_match(match_id, outcome, std::move(failure));
    run_.completed = counts.added + counts.skipped + counts.failed;
  }
  return counts;
}

void Collector::conclude(const RunPlan& plan, const RunCounts& counts) {
  std::lock_guard guard(lock_);
  run_.phase = run_.cancelled      ? RunPhase::cancelled
               : counts.failed > 0 ? RunPhase::partial
                                   : RunPhase::done;
  log_locked(std::string(run_.cancelled ? "중지됨" : "수집 완료") + " · 신규 " +
             std::to_string(counts.added) + " · 중복 " + std::to_string(counts.skipped) +
             " · 실패 " + std::to_string(counts.failed) + std::string(ARCHIVE_KEPT));
  common::Json result = common::Json::object();
  result["new"] = counts.added;
  result["duplicates"] = counts.skipped;
  result["failed"] = counts.failed;
  result["profiles"] = hand_over_.seen_profiles.size();
  result["detected_accounts"] = detected_accounts(hand_over_.batches);
  result["matches"] = plan.ids.size();
  result["match_ids"] = plan.ids;
  run_.last_result = std::move(result);
}

void Collector::finish_run() {
  std::lock_guard guard(lock_);
  // A stop during the final steps still makes the run end as stopped.
  if (run_.cancelled) run_.phase = RunPhase::cancelled;
  busy_ = false;
  hand_over_.nonce.reset();
  run_.scan_deadline.reset();
}

}  // namespace replay_collector
