/*
 * Keeps one run's finished matches in the order they ended, beside at most one match under way,
 * and renders both as JSON. begin_match fills the slot for the match under way, end_match empties
 * it and appends the result, and to_json reads everything without changing it. The start time and
 * the reading time both come from the caller, so they must be taken from the same clock. No lock
 * is held here, so callers on several threads have to serialize their calls.
 */
#include "runs/run_outcomes.h"

#include <algorithm>
#include <cmath>

namespace replay_collector {

namespace {

const char* kind_name(RunKind kind) {
  switch (kind) {
    case RunKind::links:
      return "links";
    case RunKind::discovery:
      return "discovery";
    case RunKind::scan:
      return "scan";
  }
  // Reached only by a value outside the enumerators. With no default label, a compiler can warn
  // when a new kind has no case.
  return "";
}

const char* origin_name(RunOrigin origin) {
  switch (origin) {
    case RunOrigin::page:
      return "page";
    case RunOrigin::extension:
      return "extension";
    case RunOrigin::startup:
      return "startup";
  }
  return "";
}

const char* outcome_name(MatchOutcome outcome) {
  switch (outcome) {
    case MatchOutcome::saved:
      return "saved";
    case MatchOutcome::duplicate:
      return "duplicate";
    case MatchOutcome::failed:
      return "failed";
  }
  return "";
}

const char* cause_name(FailureCause cause) {
  switch (cause) {
    case FailureCause::http:
      return "http";
    case FailureCause::network:
      return "network";
    case FailureCause::other:
      return "other";
  }
  return "";
}

}  // namespace

void RunOutcomes::begin_match(const std::string& match_id, double now) {
  // A match still marked as under way is replaced without leaving an outcome.
  current_ = Current{match_id, now};
}

void RunOutcomes::end_match(const std::string& match_id, MatchOutcome outcome,
                            std::optional<MatchFailure> failure) {
  // The slot is emptied whatever ID it holds, so a match can also be recorded without a
  // begin_match before it.
  current_.reset();
  outcomes_.push_back(Entry{match_id, outcome, std::move(failure)});
}

common::Json RunOutcomes::to_json(double now) const {
  common::Json outcomes = common::Json::array();
  for (const Entry& entry : outcomes_) {
    common::Json item = common::Json::object();
    item["match_id"] = entry.match_id;
    item["outcome"] = outcome_name(entry.outcome);
    // Whether a failure is stored decides this, not the outcome value.
    item["cause"] =
        entry.failure ? common::Json(cause_name(entry.failure->cause)) : common::Json(nullptr);
    item["message"] = entry.failure ? common::Json(entry.failure->message) : common::Json(nullptr);
    outcomes.push_back(std::move(item));
  }
  common::Json current(nullptr);
  if (current_) {
    // Whole seconds on the collector's own clock, so the page needs no clock
    // of its own to say how long the match has been waiting.
    const double seconds = std::max(0.0, std::trunc(now - current_->since));
    current = common::Json::object();
    current["match_id"] = current_->match_id;
    // A start at 10.0 read at 12.9 gives 2; a `now` before the start gives 0, not a negative
    // count.
    current["seconds"] = static_cast<std::int64_t>(seconds);
  }
  common::Json reply = common::Json::object();
  reply["run"] = number_;
  reply["kind"] = kind_ ? common::Json(kind_name(*kind_)) : common::Json(nullptr);
  reply["origin"] = origin_ ? common::Json(origin_name(*origin_)) : common::Json(nullptr);
  reply["current"] = std::move(current);
  reply["outcomes"] = std::move(outcomes);
  return reply;
}

}  // namespace replay_collector
