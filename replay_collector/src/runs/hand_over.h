#pragma once
// The rules of a hand-over of the companion extension: which match lists are
// taken, how the accounts of a multi-account scan are told apart and how
// they are shown.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

namespace replay_collector {

inline constexpr std::size_t MAX_HANDED_OVER = 50;  // elements of one "match_ids", repeats included
inline constexpr std::size_t MAX_ACCOUNT_IDS = 100;
inline constexpr std::size_t MAX_ACCOUNTS = 10;

// One account detected during a multi-account scan.
struct ScanBatch {
  std::optional<common::Json> profile;          // collector identity, absent when unknown
  common::Json ranks = common::Json::object();  // match ID -> rank snapshot
  std::vector<std::string> ids;
};

// The handed-over IDs without repeats, or absent when the list is refused:
// not an array of 1 to MAX_HANDED_OVER match IDs.
std::optional<std::vector<std::string>> handed_over_ids(const common::Json& values);

// Appends the IDs of `more` that `list` does not hold yet, in order.
void append_new(std::vector<std::string>& list, const std::vector<std::string>& more);

// Tells the accounts of one scan apart: the profile for a hand-over with an
// identity, else the list itself.
std::string batch_key(const std::optional<common::Json>& identity,
                      const std::vector<std::string>& ids);

// Whether two identities are the same account (provider and profile hash).
bool same_account(const common::Json& a, const common::Json& b);

// The identity's nickname, or "이름 미확인" for an account without one.
std::string account_nickname(const std::optional<common::Json>& identity);

// [{"nickname", "matches"}, ...]: the accounts as the snapshot and the run's
// result show them.
common::Json detected_accounts(const std::vector<ScanBatch>& batches);

}  // namespace replay_collector
